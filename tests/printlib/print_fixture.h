#pragma once
// Small helpers shared by the print library's tests.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

inline bool write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Runs a program to completion and returns its exit code, or -1 when it could not run or did not
// finish in time. Output goes to `out` and `err` when given.
inline int run(const QString& program, const QStringList& args, QString* out = nullptr,
               QString* err = nullptr,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
               int timeout_ms = 120000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        p.waitForFinished(5000);
        if (err) *err = QStringLiteral("%1 did not finish: %2").arg(program, p.errorString());
        return -1;
    }
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
    if (err) *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The font table of a PDF, as pdffonts lists it.
inline QString pdf_fonts(const QString& path) {
    QString out;
    run(QStringLiteral("pdffonts"), {path}, &out);
    return out;
}

// Whether the PDF uses the font `name` (PostScript name, with or without a subset prefix).
inline bool pdf_has_font(const QString& path, const QString& name) {
    const QRegularExpression row(
        QStringLiteral("^([A-Z]{6}\\+)?%1\\s").arg(QRegularExpression::escape(name)),
        QRegularExpression::MultilineOption);
    return row.match(pdf_fonts(path)).hasMatch();
}
