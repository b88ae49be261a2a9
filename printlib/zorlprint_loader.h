#pragma once
// The program's side of the print library: finds the library, creates the one print object by
// class name with the settings it is placed with, or says why printing is not possible.

#include "printlib/zorlprint_interface.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tav {

struct ZorlPrintHandle {
    std::unique_ptr<_ZorlPrint> object; // null when printing is not possible
    // The process's printer, for what the program draws itself (the schedule report): the
    // same selection and orientation as the object's, the same verified submission. Null when
    // object is.
    ZorlPrinting* printing = nullptr;
    QString error; // why, for the user, when object is null
};

// Folders searched for the library, in order: the program's own folder, the plugin folder
// relative to an installed program, then the plugin folder the build was configured with.
QStringList print_library_dirs();

// Loads the library from the first of `dirs` that holds a usable copy and creates an object of
// `class_name` with the placed settings: "Times New Roman" 11.25 points, normal weight, all
// margins 1440 twips, orientation 1. The library stays loaded for the rest of the run, as the
// object needs it.
ZorlPrintHandle create_print_object(const QString& class_name,
                                    const QStringList& dirs = print_library_dirs());

} // namespace tav
