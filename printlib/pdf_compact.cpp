#include "pdf_compact.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>
#include <zlib.h>

namespace zorl {
namespace {

QByteArray number(double v) {
    if (std::abs(v) < 5e-5) return "0";
    QByteArray s = QByteArray::number(v, 'f', 4);
    while (s.endsWith('0'))
        s.chop(1);
    if (s.endsWith('.')) s.chop(1);
    return s;
}

bool parse_double(const QByteArray& s, double& v) {
    bool ok = false;
    v = s.toDouble(&ok);
    return ok;
}

struct Glyph {
    int code;
    double gap; // distance from the previous glyph's origin (unused for the first)
};

} // namespace

QByteArray compact_text_operators(const QByteArray& content, const GlyphWidths& widths) {
    QByteArray out;
    out.reserve(content.size() / 3);
    bool in_text = false;
    int font = -1;
    double size = 0;
    std::vector<Glyph> run;

    const auto flush = [&] {
        if (run.empty()) return;
        out += '[';
        bool open = false;
        double moved = 0;
        // The font's widths are rounded to thousandths of an em, so Qt's advances differ from
        // them by fractions. Those differences add up until they reach a hundredth of an em;
        // only then is a correction written, so that runs stay long and no glyph strays
        // visibly. Tabs and other real gaps exceed that at once.
        double drift = 0;
        for (size_t i = 0; i < run.size(); ++i) {
            if (i > 0) {
                moved += run[i].gap;
                drift += run[i].gap * 1000.0 / size - widths(font, run[i - 1].code);
                if (std::abs(drift) >= 10) {
                    if (open) out += '>';
                    open = false;
                    out += ' ' + number(-drift) + ' ';
                    drift = 0;
                }
            }
            if (!open) out += '<';
            open = true;
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04X", run[i].code);
            out += hex;
        }
        out += ">] TJ\n";
        // Later operators are relative to the last glyph's origin, as they were.
        if (moved != 0) out += number(moved) + " 0 Td\n";
        run.clear();
    };

    qsizetype pos = 0;
    while (pos < content.size()) {
        qsizetype end = content.indexOf('\n', pos);
        if (end < 0) end = content.size();
        const QByteArray line = content.mid(pos, end - pos);
        pos = end + 1;

        if (!in_text) {
            if (line == "BT") in_text = true;
            out += line + '\n';
            continue;
        }
        // Qt's glyph operator: "dx dy Td <hhhh> Tj".
        const QList<QByteArray> parts = line.split(' ');
        double dx = 0, dy = 0;
        if (parts.size() == 5 && parts[2] == "Td" && parts[4] == "Tj" && parts[3].size() == 6 &&
            parts[3].startsWith('<') && parts[3].endsWith('>') && parse_double(parts[0], dx) &&
            parse_double(parts[1], dy) && size > 0) {
            bool ok = false;
            const int code = parts[3].mid(1, 4).toInt(&ok, 16);
            if (ok) {
                if (!run.empty() && dy == 0 && widths(font, run.back().code) >= 0) {
                    run.push_back({code, dx});
                    continue;
                }
                flush();
                out += parts[0] + ' ' + parts[1] + " Td\n";
                run.push_back({code, 0});
                continue;
            }
        }
        flush();
        if (line == "ET") in_text = false;
        // "/F7 183 Tf 1 0 0 -1 0 0 Tm": the font and size of the glyphs that follow.
        if (parts.size() >= 3 && parts[0].startsWith("/F") && parts[2] == "Tf") {
            bool ok = false;
            font = parts[0].mid(2).toInt(&ok);
            if (!ok || !parse_double(parts[1], size)) font = -1, size = 0;
        }
        out += line;
        if (end < content.size()) out += '\n';
    }
    flush();
    return out;
}

namespace {

struct Object {
    int id;
    qint64 offset;
    qint64 end = 0;
};

bool inflate_all(const QByteArray& in, QByteArray& out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = uInt(in.size());
    out.clear();
    char buf[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, qsizetype(sizeof buf - z.avail_out));
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

QByteArray deflate_all(const QByteArray& in) {
    uLongf size = compressBound(uLong(in.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(in.constData()), uLong(in.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    out.truncate(qsizetype(size));
    return out;
}

QByteArray read_at(QFile& f, qint64 offset, qint64 length) {
    if (!f.seek(offset)) return {};
    return f.read(length);
}

// "/W [0 [365 611 278 ...] 40 [500 ...]]": advances of consecutive glyph codes.
QHash<int, double> parse_widths(const QByteArray& object) {
    QHash<int, double> widths;
    const qsizetype w = object.indexOf("/W [");
    if (w < 0) return widths;
    static const QRegularExpression group(QStringLiteral(R"((\d+)\s*\[([^\]]*)\])"));
    const qsizetype end = object.indexOf("\n>>", w);
    const QString text = QString::fromLatin1(object.mid(w + 4, end < 0 ? -1 : end - w - 4));
    for (auto it = group.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        int code = m.captured(1).toInt();
        for (const QString& v : m.captured(2).split(u' ', Qt::SkipEmptyParts))
            widths.insert(code++, v.toDouble());
    }
    return widths;
}

// Rewrites the Unicode values (never the glyph codes) that are a tab to a blank in the lines
// "<from> <to> [<u> <u> ...]", "<from> <to> <u>" and "<code> <u>" of a ToUnicode map.
QByteArray tab_named_blank(QByteArray cmap) {
    qsizetype pos = 0;
    while (pos < cmap.size()) {
        qsizetype end = cmap.indexOf('\n', pos);
        if (end < 0) end = cmap.size();
        const qsizetype bracket = cmap.indexOf('[', pos);
        qsizetype from = -1; // where Unicode values begin on this line
        if (bracket >= 0 && bracket < end)
            from = bracket;
        else if (end - pos == 20 && cmap[pos] == '<' && cmap[pos + 14] == '<')
            from = pos + 14; // "<from> <to> <u>"
        else if (end - pos == 13 && cmap[pos] == '<' && cmap[pos + 7] == '<')
            from = pos + 7; // "<code> <u>"
        if (from >= 0)
            for (qsizetype at = cmap.indexOf("<0009>", from); at >= 0 && at < end;
                 at = cmap.indexOf("<0009>", at + 6))
                cmap.replace(at, 6, "<0020>");
        pos = end + 1;
    }
    return cmap;
}

} // namespace

bool compact_pdf_text(const QString& in_path, const QString& out_path) {
    QFile in(in_path);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const qint64 size = in.size();

    // The cross-reference table gives every object's place, so no stream has to be parsed to
    // find where the next object begins.
    const QByteArray tail = read_at(in, std::max<qint64>(0, size - 1024), 1024);
    const qsizetype sx = tail.lastIndexOf("startxref");
    if (sx < 0) return false;
    bool ok = false;
    const qint64 xref_at =
        tail.mid(sx + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || xref_at <= 0 || xref_at >= size) return false;
    const QByteArray xref = read_at(in, xref_at, size - xref_at);
    if (!xref.startsWith("xref\n")) return false;
    qsizetype p = 5;
    qsizetype nl = xref.indexOf('\n', p);
    const QList<QByteArray> head = xref.mid(p, nl - p).trimmed().split(' ');
    if (head.size() != 2 || head[0] != "0") return false;
    const int count = head[1].toInt(&ok);
    if (!ok || count <= 0) return false;
    p = nl + 1;
    std::vector<Object> objects;
    std::vector<char> kinds(size_t(count), 'f');
    for (int i = 0; i < count; ++i, p += 20) {
        if (p + 20 > xref.size()) return false;
        const QByteArray entry = xref.mid(p, 20);
        kinds[size_t(i)] = entry[17];
        if (entry[17] == 'n') objects.push_back({i, entry.left(10).toLongLong()});
    }
    const qsizetype trailer_at = xref.indexOf("trailer", p);
    const qsizetype trailer_end = xref.indexOf("startxref", p);
    if (trailer_at < 0 || trailer_end < trailer_at || objects.empty()) return false;
    const QByteArray trailer = xref.mid(trailer_at, trailer_end - trailer_at);
    std::sort(objects.begin(), objects.end(),
              [](const Object& a, const Object& b) { return a.offset < b.offset; });
    for (size_t i = 0; i < objects.size(); ++i)
        objects[i].end = i + 1 < objects.size() ? objects[i + 1].offset : xref_at;

    // The glyph advances of each font, by the name the pages use (/F<object number>).
    QHash<int, int> descendant;              // Type0 font -> its CID font
    QHash<int, QHash<int, double>> advances; // CID font -> glyph code -> advance
    for (const Object& o : objects) {
        const QByteArray start = read_at(in, o.offset, 64);
        if (!start.contains("<< /Type /Font")) continue;
        const QByteArray object =
            read_at(in, o.offset, std::min<qint64>(o.end - o.offset, 1 << 22));
        if (object.contains("/Subtype /CIDFontType2")) {
            advances.insert(o.id, parse_widths(object));
        } else if (object.contains("/Subtype /Type0")) {
            const qsizetype d = object.indexOf("/DescendantFonts [");
            if (d >= 0) descendant.insert(o.id, object.mid(d + 18, 12).split(' ').value(0).toInt());
        }
    }
    const GlyphWidths widths = [&](int font, int glyph) {
        const auto f = advances.constFind(descendant.value(font, -1));
        if (f == advances.constEnd()) return -1.0;
        return f->value(glyph, -1.0);
    };

    QFile out(out_path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    std::vector<qint64> offsets(size_t(count), 0);
    if (out.write(read_at(in, 0, objects.front().offset)) != objects.front().offset) return false;
    static const QByteArray stream_head = "<<\n/Length ";
    for (const Object& o : objects) {
        QByteArray object = read_at(in, o.offset, o.end - o.offset);
        if (object.size() != o.end - o.offset) return false;
        offsets[size_t(o.id)] = out.pos();
        // A page's content: "N 0 obj\n<<\n/Length M 0 R\n/Filter /FlateDecode\n>>\nstream\n".
        const qsizetype h = object.indexOf('\n') + 1;
        const qsizetype data = object.indexOf(">>\nstream\n", h);
        const qsizetype data_end = object.lastIndexOf("\nendstream");
        if (object.mid(h, stream_head.size()) == stream_head && data > 0 && data < 80 &&
            data_end > data && object.mid(h, data - h).contains("/Filter /FlateDecode") &&
            !object.mid(h, data - h).contains("/Length1")) {
            QByteArray content;
            if (inflate_all(object.mid(data + 10, data_end - data - 10), content) &&
                content.contains(" Tj\n")) {
                const QByteArray packed = deflate_all(compact_text_operators(content, widths));
                if (!packed.isEmpty())
                    object = object.left(h) + "<<\n/Length " + QByteArray::number(packed.size()) +
                             "\n/Filter /FlateDecode\n>>\nstream\n" + packed +
                             "\nendstream\nendobj\n";
            }
        }
        // Qt's character map names the space glyph after the tab, which shares it. The queue's
        // PostScript step then puts every blank in a font of its own and breaks each line into
        // words; naming it a blank keeps lines whole. Same length, so the stream stays valid.
        if (object.contains("/CIDInit /ProcSet findresource") && object.contains("<0009>"))
            object = tab_named_blank(object);
        if (out.write(object) != object.size()) return false;
    }
    const qint64 new_xref = out.pos();
    QByteArray table = "xref\n0 " + QByteArray::number(count) + '\n';
    for (int i = 0; i < count; ++i) {
        char entry[24];
        if (kinds[size_t(i)] == 'n')
            std::snprintf(entry, sizeof entry, "%010lld 00000 n \n",
                          static_cast<long long>(offsets[size_t(i)]));
        else
            std::snprintf(entry, sizeof entry, "%010d 65535 f \n", 0);
        table += entry;
    }
    table += trailer + "startxref\n" + QByteArray::number(new_xref) + "\n%%EOF\n";
    return out.write(table) == table.size() && out.flush();
}

} // namespace zorl
