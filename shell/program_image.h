#pragma once
// The program image on the sign-in windows. It keeps its colours while its window is disabled
// (the login during decryption and countdown), as a picture does.

#include <QLabel>
#include <QPainter>

namespace tav {

class ProgramImage final : public QLabel {
public:
    explicit ProgramImage(QWidget* parent) : QLabel(parent) {
        setObjectName(QStringLiteral("Image1"));
        setPixmap(QPixmap(QStringLiteral(":/images/tavrelon.png")));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPixmap pix = pixmap();
        if (hasScaledContents())
            p.drawPixmap(contentsRect(), pix);
        else
            p.drawPixmap(contentsRect().topLeft(), pix);
    }
};

} // namespace tav
