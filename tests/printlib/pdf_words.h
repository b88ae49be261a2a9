#pragma once
// Reads a printed PDF back with poppler's pdftotext: the words with their boxes, page by page,
// in points from the paper's top left corner.

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

struct PdfWord {
    QRectF box;
    QString text;
};

struct PdfPage {
    QSizeF size;
    QList<PdfWord> words;
    // The page's text lines, top to bottom, words joined by one blank.
    QStringList lines() const;
};

// Empty list and `error` set when the file cannot be read.
QList<PdfPage> read_pdf(const QString& path, QString* error = nullptr);

// Every word of the document in reading order.
QStringList all_words(const QList<PdfPage>& pages);
