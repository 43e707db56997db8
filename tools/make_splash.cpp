// Renders the start-up animation: frames 97 to 184, each a full-window picture, into
// resources/splash/. Run it again after changing the drawing; the frames are committed.
//   build/tools/make_splash resources/splash
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 443;
constexpr int kFirst = 97;
constexpr int kLast = 184;
const QColor kBrass(0xC9, 0xA2, 0x4D);
const QColor kBrassDark(0x8A, 0x6A, 0x25);

// A key pointing right whose blade tip is at x; cuts deepen along the blade.
QPainterPath keyPath(double tipX, double y) {
    const double bladeLength = 190, bladeHeight = 30;
    const double bladeStart = tipX - bladeLength;
    QPainterPath bow;
    bow.addEllipse(QPointF(bladeStart - 38, y), 42, 42);
    QPainterPath hole;
    hole.addEllipse(QPointF(bladeStart - 52, y), 12, 12);
    QPainterPath blade;
    blade.moveTo(bladeStart - 4, y - bladeHeight / 2);
    blade.lineTo(tipX - 14, y - bladeHeight / 2);
    blade.lineTo(tipX, y);
    // bitting along the lower edge
    const int cuts[] = {3, 6, 2, 5, 1};
    double x = tipX - 22;
    blade.lineTo(x, y + bladeHeight / 2);
    for (int i = 0; i < 5; ++i) {
        const double depth = cuts[i] * 2.2;
        blade.lineTo(x - 8, y + bladeHeight / 2 + 10 - depth);
        blade.lineTo(x - 22, y + bladeHeight / 2 + 10 - depth);
        blade.lineTo(x - 30, y + bladeHeight / 2);
        x -= 32;
    }
    blade.lineTo(bladeStart - 4, y + bladeHeight / 2);
    blade.closeSubpath();
    return (bow.united(blade)).subtracted(hole);
}

void drawFrame(QPainter& p, int frame) {
    const double t = double(frame - kFirst) / double(kLast - kFirst); // 0..1
    // Flat colours keep the committed frames small.
    p.fillRect(0, 0, kWidth, kHeight, QColor(0x16, 0x1D, 0x29));

    // The cylinder: a housing with five pin chambers.
    const QRectF housing(300, 150, 170, 120);
    p.setPen(QPen(QColor(0x55, 0x5E, 0x6B), 2));
    p.setBrush(QColor(0x2C, 0x34, 0x40));
    p.drawRoundedRect(housing, 10, 10);
    const double keyY = 236;
    const double insert = std::min(1.0, t / 0.7); // the key slides in over most of the play
    const double tipX = 120 + insert * (housing.right() - 16 - 120);
    for (int i = 0; i < 5; ++i) {
        const double cx = housing.left() + 28 + i * 30;
        // Each key pin rises with the passing key and settles with its top on the shear line.
        const double settle = std::clamp((t - 0.55) / 0.2, 0.0, 1.0);
        const double jiggle =
            (tipX > cx) ? std::min(1.0, (tipX - cx) / 40.0) * (6 + (i * 7 % 5) * 3) : 0;
        const double lift = jiggle * (1.0 - settle) + 1.0 * settle;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1A, 0x1F, 0x27));
        p.drawRect(QRectF(cx - 8, housing.top() + 8, 16, 66));
        p.setBrush(QColor(0xB0, 0xB6, 0xBF)); // driver pin
        p.drawRoundedRect(QRectF(cx - 6, housing.top() + 12 - lift * 0.4, 12, 26), 3, 3);
        p.setBrush(kBrass); // key pin
        p.drawRoundedRect(QRectF(cx - 6, housing.top() + 40 - lift, 12, 30), 3, 3);
    }
    // shear line
    p.setPen(QPen(QColor(0xE8, 0xC8, 0x7A, 120), 1, Qt::DashLine));
    p.drawLine(QPointF(housing.left() + 6, housing.top() + 39),
               QPointF(housing.right() - 6, housing.top() + 39));

    // The key; once it is home the pins meet at the shear line and the line lights up.
    p.save();
    QLinearGradient metal(0, keyY - 40, 0, keyY + 40);
    metal.setColorAt(0, kBrass.lighter(130));
    metal.setColorAt(0.5, kBrass);
    metal.setColorAt(1, kBrassDark);
    p.setPen(QPen(kBrassDark.darker(130), 2));
    p.setBrush(metal);
    p.setClipRect(QRectF(0, 0, housing.right() - 10, kHeight));
    p.drawPath(keyPath(tipX, keyY));
    p.restore();
    // the face of the plug covers the part of the key inside the cylinder
    p.setPen(QPen(QColor(0x55, 0x5E, 0x6B), 2));
    p.setBrush(QColor(0x3A, 0x43, 0x50, 200));
    p.drawEllipse(QPointF(housing.left(), keyY), 14, 30);

    // Title and glow
    const double fade = std::clamp((t - 0.25) / 0.5, 0.0, 1.0);
    if (t > 0.75) {
        const int alpha = int(255 * std::min(1.0, (t - 0.75) / 0.15));
        p.setPen(QPen(QColor(0xF2, 0xD4, 0x84, alpha), 2));
        p.drawLine(QPointF(housing.left() + 6, housing.top() + 39),
                   QPointF(housing.right() - 6, housing.top() + 39));
    }
    QFont title(QStringLiteral("Liberation Serif"));
    title.setPixelSize(58);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0xE8, 0xC8, 0x7A, int(255 * fade)));
    p.drawText(QRectF(0, 40, kWidth, 80), Qt::AlignCenter, QStringLiteral("Brassmark"));
    QFont sub(QStringLiteral("Liberation Sans"));
    sub.setPixelSize(16);
    p.setFont(sub);
    p.setPen(QColor(0xC8, 0xCE, 0xD6, int(220 * fade)));
    p.drawText(QRectF(0, 112, kWidth, 24), Qt::AlignCenter,
               QStringLiteral("Master key systems and key records"));
    p.setPen(QColor(0x8A, 0x93, 0x9F));
    p.setFont(sub);
    p.drawText(QRectF(0, kHeight - 44, kWidth, 24), Qt::AlignCenter, QStringLiteral("Starting..."));
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/splash");
    QDir().mkpath(out);
    for (int frame = kFirst; frame <= kLast; ++frame) {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        drawFrame(painter, frame);
        painter.end();
        const QString file = QDir(out).filePath(QStringLiteral("frame%1.png").arg(frame));
        if (!image.save(file, "PNG", 9))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    }
    return 0;
}
