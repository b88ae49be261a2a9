/*
 * Decides whether a font name can be printed by checking it against every family name fontconfig
 * lists and, failing that, against the families fontconfig strongly substitutes for it. Names are
 * folded by key before every lookup, so case and surrounding blanks never matter. Each fontconfig
 * object is owned by a unique_ptr with its own deleter, so every early return frees it.
 */
#include "print_fonts.h"

#include <QSet>
#include <fontconfig/fontconfig.h>
#include <memory>

namespace zorl {
namespace {

// The three deleters let unique_ptr release fontconfig objects on every return path, including the
// early returns on failed allocation.
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

// Folds exactly as name_key does, lower-casing and then trimming, so " Times " and "TIMES" both
// become "times".
QString key(const QString& name) {
    return name.toLower().trimmed();
}

// Queries fontconfig again on every call: the empty pattern matches every font and the object set
// limits each result to its family names. If any allocation fails the set is empty, and every name
// then counts as not printable.
QSet<QString> installed_families() {
    QSet<QString> families;
    std::unique_ptr<FcPattern, PatternDeleter> all(FcPatternCreate());
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> wanted(FcObjectSetBuild(FC_FAMILY, nullptr));
    if (!all || !wanted) return families;
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, all.get(), wanted.get()));
    if (!fonts) return families;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        // A face may carry several family names (localised, or one per style); each counts.
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch;
             ++n)
            families.insert(key(QString::fromUtf8(reinterpret_cast<const char*>(family))));
    }
    return families;
}

} // namespace

bool is_printable_font(const QString& name) {
    const QString wanted = name.trimmed();
    if (wanted.isEmpty()) return false;
    const QSet<QString> installed = installed_families();
    // A direct hit skips substitution entirely.
    if (installed.contains(key(wanted))) return true;

    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    if (!pattern) return false;
    const QByteArray utf8 = wanted.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(utf8.constData()));
    // Applies the configuration's pattern-stage rules, which append alias families to FC_FAMILY
    // after the name asked for. Index 0 is that name itself, already known to be absent.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    // Metric-compatible replacements are bound strongly to the name asked for; generic
    // fallbacks (any serif, any sans) are bound weakly and would print in another face.
    FcValue value;
    FcValueBinding binding;
    for (int n = 0;
         FcPatternGetWithBinding(pattern.get(), FC_FAMILY, n, &value, &binding) == FcResultMatch;
         ++n) {
        if (value.type != FcTypeString || binding == FcValueBindingWeak) continue;
        const QString family = QString::fromUtf8(reinterpret_cast<const char*>(value.u.s));
        if (installed.contains(key(family))) return true;
    }
    // Reached when no strong alias is installed, for instance when only generic fallbacks were
    // offered.
    return false;
}

} // namespace zorl
