#pragma once
// Symbols of the print library that its own program, tools and tests may link against.

#include <QtGlobal>

#if defined(ZORLPRINT_BUILDING)
#define ZORLPRINT_EXPORT Q_DECL_EXPORT
#else
#define ZORLPRINT_EXPORT Q_DECL_IMPORT
#endif
