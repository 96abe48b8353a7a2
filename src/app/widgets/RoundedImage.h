/*
 * A QML item that paints a picture scaled to cover it, with rounded corners and an optional soft
 * shadow. setSource loads the URL into a QImage; radius and the shadow settings share
 * appearanceChanged, which triggers a repaint. paint draws the shadow layers, clips to a rounded
 * box inset by the blur, and centres the cropped picture in it.
 */
#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <qqmlintegration.h>

/// A picture scaled to cover the item, with rounded corners and an optional
/// soft drop shadow drawn beneath it.
class RoundedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY appearanceChanged)
    Q_PROPERTY(qreal shadowBlur READ shadowBlur WRITE setShadowBlur NOTIFY appearanceChanged)
    Q_PROPERTY(
        qreal shadowOffsetY READ shadowOffsetY WRITE setShadowOffsetY NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shadowColor READ shadowColor WRITE setShadowColor NOTIFY appearanceChanged)

public:
    explicit RoundedImage(QQuickItem* parent = nullptr);

    // Draws nothing when the item is smaller than twice the blur in either direction.
    void paint(QPainter* painter) override;

    [[nodiscard]] QUrl source() const { return _source; }
    void setSource(const QUrl& source);
    [[nodiscard]] qreal radius() const { return _radius; }
    void setRadius(qreal radius);
    [[nodiscard]] qreal shadowBlur() const { return _shadowBlur; }
    void setShadowBlur(qreal blur);
    [[nodiscard]] qreal shadowOffsetY() const { return _shadowOffsetY; }
    void setShadowOffsetY(qreal offset);
    [[nodiscard]] QColor shadowColor() const { return _shadowColor; }
    void setShadowColor(const QColor& color);

signals:
    void sourceChanged();
    void appearanceChanged();

private:
    QUrl _source;
    // Loaded only when the source changes; a failed load leaves it null, and then only the shadow
    // is drawn.
    QImage _image;
    qreal _radius = 0;
    // Also the inset of the picture on each side and, rounded and at least 1, the number of shadow
    // layers.
    qreal _shadowBlur = 0;
    qreal _shadowOffsetY = 0;
    // Translucent black by default.
    QColor _shadowColor = QColor(0, 0, 0, 90);
};
