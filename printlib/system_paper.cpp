/*
 * Works out the system's default paper in a fixed order: the PAPERSIZE variable, then the first
 * name in the papersize file (PAPERCONF, else /etc/papersize), then the paper of the user's
 * locale, and finally A4. Names go through a small table after trimming and lower-casing. An
 * unknown or empty name yields nothing and falls through to the next source.
 */
#include "system_paper.h"

#include <QFile>
#include <QSizeF>
#include <langinfo.h>
#include <locale.h>

namespace zorl {
namespace {

// The first name in a papersize file: blanks and lines starting with '#' are skipped.
QString named_in(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    while (!file.atEnd()) {
        // Each read takes at most 4096 bytes, and the text is trimmed, so "  a4 " comes back as
        // "a4".
        const QString line = QString::fromUtf8(file.readLine(4096)).trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#')) return line;
    }
    return {};
}

// The paper of the user's locale (LC_ALL, LC_PAPER, LANG), whatever the process's own locale.
std::optional<QPageSize> locale_paper() {
    // The empty locale name takes the paper category from the user's environment rather than from
    // the process's current locale.
    const locale_t loc = newlocale(LC_PAPER_MASK, "", locale_t(nullptr));
    if (!loc) return std::nullopt;
    // glibc hands these numbers (millimetres) back in place of a string pointer.
    union {
        const char* string;
        unsigned int word;
    } width{}, height{};
    width.string = nl_langinfo_l(_NL_PAPER_WIDTH, loc);
    height.string = nl_langinfo_l(_NL_PAPER_HEIGHT, loc);
    freelocale(loc);
    // Zero or anything above 10000 on either side is refused, which lets system_paper fall back to
    // A4.
    if (width.word == 0 || height.word == 0 || width.word > 10000 || height.word > 10000)
        return std::nullopt;
    // FuzzyMatch snaps a size close to a standard one onto it, so 210 × 297 mm becomes A4.
    return QPageSize(QSizeF(width.word, height.word), QPageSize::Millimeter, QString(),
                     QPageSize::FuzzyMatch);
}

} // namespace

std::optional<QPageSize> paper_by_name(const QString& name) {
    struct Known {
        const char* name;
        QPageSize::PageSizeId id;
    };
    static constexpr Known known[] = {
        {"a3", QPageSize::A3},
        {"a4", QPageSize::A4},
        {"a5", QPageSize::A5},
        {"a6", QPageSize::A6},
        {"b4", QPageSize::B4},
        {"b5", QPageSize::B5},
        {"letter", QPageSize::Letter},
        {"legal", QPageSize::Legal},
        {"executive", QPageSize::ExecutiveStandard},
        {"tabloid", QPageSize::Tabloid},
        {"11x17", QPageSize::Tabloid},
        {"ledger", QPageSize::Ledger},
        {"statement", QPageSize::Statement},
        {"halfletter", QPageSize::Statement},
        {"folio", QPageSize::Folio},
        {"quarto", QPageSize::Quarto},
        {"note", QPageSize::Note},
        {"10x14", QPageSize::Imperial10x14},
        {"dl", QPageSize::EnvelopeDL},
        {"c5", QPageSize::EnvelopeC5},
        {"comm10", QPageSize::Envelope10},
        {"monarch", QPageSize::EnvelopeMonarch},
    };
    // Several names can share one size: "tabloid" and "11x17" both give Tabloid.
    const QString key = name.trimmed().toLower();
    for (const Known& k : known)
        if (key == QLatin1String(k.name)) return QPageSize(k.id);
    return std::nullopt;
}

QPageSize system_paper() {
    // An unset or empty PAPERSIZE matches no entry, so the search moves on to the file.
    if (auto named = paper_by_name(qEnvironmentVariable("PAPERSIZE"))) return *named;
    const QString file = qEnvironmentVariable("PAPERCONF", QStringLiteral("/etc/papersize"));
    if (auto named = paper_by_name(named_in(file))) return *named;
    if (auto local = locale_paper()) return *local;
    return QPageSize(QPageSize::A4);
}

} // namespace zorl
