#include "app/widgets/RoundedImage.h"

#include <QPainter>
#include <QPainterPath>

RoundedImage::RoundedImage(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &RoundedImage::appearanceChanged, this, [this] { update(); });
}

void RoundedImage::setSource(const QUrl& source) {
    if (source == _source)
        return;
    _source = source;
    // Resources are addressed as "qrc:/x" in QML and ":/x" by QImage.
    const QString path = source.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + source.path()
                                                                 : source.toLocalFile();
    _image = QImage(path);
    emit sourceChanged();
    update();
}

void RoundedImage::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, _radius))
        return;
    _radius = radius;
    emit appearanceChanged();
}

void RoundedImage::setShadowBlur(qreal blur) {
    if (qFuzzyCompare(blur, _shadowBlur))
        return;
    _shadowBlur = blur;
    emit appearanceChanged();
}

void RoundedImage::setShadowOffsetY(qreal offset) {
    if (qFuzzyCompare(offset, _shadowOffsetY))
        return;
    _shadowOffsetY = offset;
    emit appearanceChanged();
}

void RoundedImage::setShadowColor(const QColor& color) {
    if (color == _shadowColor)
        return;
    _shadowColor = color;
    emit appearanceChanged();
}

void RoundedImage::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The shadow may spill outside the picture; the picture keeps to a box
    // inset by the blur so the whole shadow fits in the item.
    const qreal inset = _shadowBlur;
    const QRectF box = boundingRect().adjusted(inset, inset, -inset, -inset);
    if (box.width() <= 0 || box.height() <= 0)
        return;

    if (_shadowBlur > 0 && _shadowColor.alpha() > 0) {
        // A soft shadow from stacked rounded rectangles, faint at the edge.
        const int layers = qMax(1, qRound(_shadowBlur));
        painter->setPen(Qt::NoPen);
        for (int i = layers; i >= 1; --i) {
            QColor c = _shadowColor;
            c.setAlphaF(_shadowColor.alphaF() * 2.0 / (layers + 1) *
                        (1.0 - qreal(i) / (layers + 1)));
            painter->setBrush(c);
            const QRectF r = box.translated(0, _shadowOffsetY).adjusted(-i, -i, i, i);
            painter->drawRoundedRect(r, _radius + i, _radius + i);
        }
    }

    QPainterPath clip;
    clip.addRoundedRect(box, _radius, _radius);
    painter->setClipPath(clip);
    if (_image.isNull())
        return;
    // Scale to cover the box, cropping what falls outside.
    const QSizeF scaled = QSizeF(_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center().x() - scaled.width() / 2,
                        box.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
    painter->drawImage(target, _image);
}
