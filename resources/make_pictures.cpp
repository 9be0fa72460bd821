// Draws the program's icons and pictures so that the repository carries no binary art.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The rounded tile behind a chip, in the program's own colours.
struct LogoColours {
    // The colour at the gradient's top-left corner; dark is the colour at its bottom-right corner.
    QColor light;
    QColor dark;
};
const LogoColours ombrel_colours{QColor(100, 203, 255), QColor(5, 101, 255)};
// BrixTool's tile is told apart from Ombrel's in a launcher by its colours alone.
const LogoColours brixtool_colours{QColor(255, 196, 90), QColor(214, 92, 20)};

// Every measure scales with size, so one drawing serves each icon size; the corners outside the
// tile stay transparent.
QImage logo(int size, const LogoColours &colours = ombrel_colours)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size, size);
    g.setColorAt(0, colours.light);
    g.setColorAt(1, colours.dark);
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    // The tile is inset 4% on each side and has corners of radius 18%: at 256 pixels it spans
    // 10.24 to 245.76.
    p.drawRoundedRect(QRectF(size * 0.04, size * 0.04, size * 0.92, size * 0.92), size * 0.18, size * 0.18);
    // A chip with four pins on each side, the programmer's four channels.
    const qreal body = size * 0.44;
    // The chip body is 44% of the size and centred: at 256 pixels it is 112.64 wide and starts at
    // 71.68.
    const QRectF chip((size - body) / 2, (size - body) / 2, body, body);
    p.setBrush(QColor(30, 30, 40));
    for (int i = 0; i < 4; ++i) {
        // Pins sit at 14%, 36%, 58% and 80% along each side of the body; each is 4% of the size
        // thick and reaches 7% of the size outward.
        const qreal offset = chip.top() + body * (0.14 + i * 0.22);
        const qreal pin = size * 0.07;
        p.setBrush(QColor(230, 230, 235));
        p.drawRect(QRectF(chip.left() - pin, offset, pin, size * 0.04));
        p.drawRect(QRectF(chip.right(), offset, pin, size * 0.04));
        const qreal xo = chip.left() + body * (0.14 + i * 0.22);
        p.drawRect(QRectF(xo, chip.top() - pin, size * 0.04, pin));
        p.drawRect(QRectF(xo, chip.bottom(), size * 0.04, pin));
    }
    p.setBrush(QColor(30, 30, 40));
    // The body is drawn after the pins with rounded corners, then a yellow dot of radius 16% of
    // the body is drawn at its centre.
    p.drawRoundedRect(chip, size * 0.03, size * 0.03);
    p.setBrush(QColor(255, 200, 40));
    p.drawEllipse(chip.center(), body * 0.16, body * 0.16);
    return img;
}

QImage banner()
{
    QImage img(480, 160, QImage::Format_RGB32);
    img.fill(QColor(219, 230, 244));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The 128-pixel logo fills the left square with a 16-pixel margin; the name is centred
    // vertically in the 320 pixels to its right.
    p.drawImage(QRect(16, 16, 128, 128), logo(128));
    p.setPen(QColor(5, 101, 255));
    QFont f;
    f.setPixelSize(56);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(160, 0, 320, 160), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Ombrel"));
    return img;
}

// The programming interface: a ten-pin header with the signal of every pin.
QImage interface_picture()
{
    QImage img(520, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const char *pins[10] = {"VPP", "GND", "VDD", "GND", "DAT", "GND", "CLK", "GND", "RST", "NC"};
    QFont f;
    f.setPixelSize(16);
    p.setFont(f);
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(180, 40, 160, 220);
    for (int i = 0; i < 10; ++i) {
        // Pins are numbered row by row, odd numbers in the left column and even in the right: pin
        // 5 (i 4) sits in row 2 with its centre at (230, 150).
        const int row = i / 2;
        const int col = i % 2;
        const QPointF c(230 + col * 60, 70 + row * 40);
        p.setBrush(i == 0 ? QColor(5, 101, 255) : QColor(200, 200, 200));
        p.drawEllipse(c, 10, 10);
        const QString label = QString::number(i + 1) + QLatin1Char(' ') + QLatin1String(pins[i]);
        // Labels stay outside the header's outline from x 180 to 340: left labels end
        // right-aligned at 170, and right labels begin at 350.
        const QRectF text = col == 0 ? QRectF(20, c.y() - 12, 150, 24) : QRectF(350, c.y() - 12, 150, 24);
        p.drawText(text, (col == 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, label);
    }
    return img;
}

bool save(const QImage &img, const QString &path, const char *format)
{
    if (img.save(path, format))
        return true;
    qCritical("cannot write %s", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        qCritical("usage: make_pictures OUTPUT_DIR");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    // The && chain stops at the first failed save, so the pictures after it are not written.
    const bool ok = save(logo(256), dir + "/logo-256.ico", "ICO")
        && save(logo(96), dir + "/logo-96.ico", "ICO")
        && save(banner(), dir + "/logo_big.bmp", "BMP")
        && save(interface_picture(), dir + "/interface.png", "PNG");
    // The desktop's icon theme takes plain PNG files, one folder per size.
    bool icons = true;
    for (int size : {32, 48, 64, 128, 256}) {
        const QString apps = QStringLiteral("%1/hicolor/%2x%2/apps").arg(dir).arg(size);
        QDir().mkpath(apps);
        // Keeping icons last lets every size still be tried after a failure; within one size, the
        // second icon is skipped if the first fails.
        icons = save(logo(size), apps + "/ombrel.png", "PNG") &&
                save(logo(size, brixtool_colours), apps + "/brixtool.png", "PNG") && icons;
    }
    return ok && icons ? 0 : 1;
}
