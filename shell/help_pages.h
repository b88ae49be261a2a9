#pragma once
// Where the help pages lie and the addresses the Help menu hands to the user's browser. The pages
// are installed with the program; the folder that holds them is the product's web site.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace tav {

struct Shared;

inline constexpr const char* theory_page = "theory.html";
inline constexpr const char* help_page = "help.html";
// A folder on disk has no root page of its own; this one is the site's front page.
inline constexpr const char* site_front_page = "index.html";

// Folders that may hold the pages, in the order they are tried: beside the program (the build
// tree), the installed folder relative to the installed program (so an installation moved to
// another prefix still finds them), and the folder the build was configured to install to.
QStringList help_dirs();
// The first of dirs that holds the front page; the last one when none does.
QString find_help_dir(const QStringList& dirs);
// The site's address: the help folder's file URL, ending with '/'.
QUrl help_site(const QStringList& dirs = help_dirs());
// The site's address followed by path; the empty path is the front page.
QUrl help_page_url(const QUrl& site, const QString& path);
// The site as the about board names it: a short text a person reads, never a folder of the build
// or of a temporary installation.
QString site_caption();
// Hands the page to the user's browser. Nothing is shown when no browser takes it.
void open_help_page(Shared& shared, const QString& path);

} // namespace tav
