// Typesets one user manual from its HTML source into the PDF that the help menu opens, so
// that the repository carries the text and not a binary document: A4 pages with a body of
// 10.5 pt, headings, a table of contents with page numbers, the pictures of the windows
// taken at build time, and a page number at the foot of every page.
//
// usage: make_manual SOURCE.html PICTURES_DIR OUTPUT.pdf
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QAbstractTextDocumentLayout>

#include <cstdio>
#include <vector>

namespace {

constexpr int resolution = 300;       // dots per inch of the PDF's device
constexpr qreal body_points = 10.5;   // size of the running text
constexpr qreal footer_points = 8.0;  // the page number
constexpr qreal picture_dpi = 110.0;  // a window's pixels shown at this density

const char *const style_sheet =
    "body { font-size: 10.5pt; }"
    "h1 { font-size: 20pt; font-weight: bold; color: #0565ff; margin-top: 0pt; margin-bottom: 12pt; }"
    "h2 { font-size: 14pt; font-weight: bold; color: #0565ff; margin-top: 16pt; margin-bottom: 6pt; }"
    "h3 { font-size: 11.5pt; font-weight: bold; margin-top: 10pt; margin-bottom: 4pt; }"
    "p, li { font-size: 10.5pt; margin-bottom: 5pt; }"
    "p.caption { font-size: 9pt; font-style: italic; color: #404040; }"
    "tt, code { font-family: monospace; }";

qreal points_to_pixels(qreal points)
{
    return points * resolution / 72.0;
}

// Gives every picture the size its pixels take on screen, but never wider than the text.
void size_pictures(QTextDocument &document, const QString &pictures, qreal text_width)
{
    struct Picture {
        int position;
        QTextImageFormat format;
    };
    std::vector<Picture> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                found.push_back({fragment.position(), fragment.charFormat().toImageFormat()});
        }
    }
    for (Picture &picture : found) {
        const QString path = pictures + QLatin1Char('/') + picture.format.name();
        const QImage image(path);
        if (image.isNull()) {
            std::fprintf(stderr, "make_manual: no picture %s\n", qPrintable(path));
            continue;
        }
        document.addResource(QTextDocument::ImageResource, QUrl(picture.format.name()), image);
        qreal width = image.width() * resolution / picture_dpi;
        qreal height = image.height() * resolution / picture_dpi;
        if (width > text_width) {
            height *= text_width / width;
            width = text_width;
        }
        // The document counts a picture's size in pixels of a 96 dpi screen and scales
        // them to the device.
        const qreal per_device_pixel = 96.0 / resolution;
        picture.format.setWidth(width * per_device_pixel);
        picture.format.setHeight(height * per_device_pixel);
        QTextCursor cursor(&document);
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
    }
}

struct Heading {
    QTextBlock block;
    int level;
    QTextTableCell page_cell;
};

// The paragraph "@contents TITLE" of the source becomes the table of contents: its title,
// then the headings of levels 2 and 3 with their pages, on a page of its own. The page
// numbers are filled in once the document is laid out; the table keeps its size, so
// filling them in moves nothing.
std::vector<Heading> insert_contents(QTextDocument &document)
{
    const QString marker = QStringLiteral("@contents ");
    std::vector<Heading> headings;
    QTextBlock place;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (block.text().startsWith(marker))
            place = block;
        else if (level == 2 || level == 3)
            headings.push_back({block, level, QTextTableCell()});
    }
    if (!place.isValid() || headings.empty())
        return {};

    const QString title = place.text().mid(marker.size());
    QTextCursor cursor(place);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat title_format;
    title_format.setFontPointSize(14);
    title_format.setFontWeight(QFont::Bold);
    title_format.setForeground(QColor(0x05, 0x65, 0xff));
    cursor.insertText(title, title_format);

    QTextTableFormat table_format;
    table_format.setBorder(0);
    table_format.setCellPadding(points_to_pixels(1.5));
    table_format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    table_format.setColumnWidthConstraints(
        {QTextLength(QTextLength::PercentageLength, 90), QTextLength(QTextLength::PercentageLength, 10)});
    // After the table, the manual starts on a new page.
    table_format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
    QTextTable *table = cursor.insertTable(int(headings.size()), 2, table_format);
    QTextCharFormat entry_format;
    entry_format.setFontPointSize(body_points);
    for (std::size_t i = 0; i < headings.size(); ++i) {
        QTextCursor name = table->cellAt(int(i), 0).firstCursorPosition();
        QTextCharFormat format = entry_format;
        if (headings[i].level == 2)
            format.setFontWeight(QFont::Bold);
        QTextBlockFormat indent;
        indent.setLeftMargin(headings[i].level == 3 ? points_to_pixels(14) : 0);
        name.setBlockFormat(indent);
        name.insertText(headings[i].block.text(), format);
        headings[i].page_cell = table->cellAt(int(i), 1);
        QTextCursor page = headings[i].page_cell.firstCursorPosition();
        QTextBlockFormat right;
        right.setAlignment(Qt::AlignRight);
        page.setBlockFormat(right);
        page.insertText(QStringLiteral("000"), entry_format);
    }
    return headings;
}

// Lays the whole document out again; returns its pages.
int relayout(QTextDocument &document)
{
    document.markContentsDirty(0, document.characterCount());
    return document.pageCount();
}

int page_of(const QTextDocument &document, const QTextBlock &block)
{
    const QRectF box = document.documentLayout()->blockBoundingRect(block);
    return int(box.top() / document.pageSize().height()) + 1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_manual SOURCE.html PICTURES_DIR OUTPUT.pdf\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_manual: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString pictures = QString::fromLocal8Bit(argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]);

    QPdfWriter pdf(output);
    pdf.setResolution(resolution);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 18, 20, 22),
                                  QPageLayout::Millimeter));
    pdf.setCreator(QStringLiteral("Ombrel"));

    QTextDocument document;
    // Laid out for the PDF's own device, so that a point is a point on paper.
    document.documentLayout()->setPaintDevice(&pdf);
    QFont body = document.defaultFont();
    body.setPointSizeF(body_points);
    document.setDefaultFont(body);
    document.setDefaultStyleSheet(QLatin1String(style_sheet));
    document.setDocumentMargin(0);
    document.setHtml(QString::fromUtf8(source.readAll()));
    pdf.setTitle(document.metaInformation(QTextDocument::DocumentTitle));

    const QRectF page = pdf.pageLayout().paintRectPixels(resolution);
    document.setPageSize(page.size());
    size_pictures(document, pictures, page.width());
    std::vector<Heading> headings = insert_contents(document);
    // The pages of the headings are known once the whole document is laid out anew: after
    // the pictures were sized, the lazy layout leaves blocks without height otherwise.
    relayout(document);
    for (Heading &heading : headings) {
        QTextCursor cell = heading.page_cell.firstCursorPosition();
        cell.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cell.insertText(QString::number(page_of(document, heading.block)));
    }
    const int pages = relayout(document);
    QPainter painter(&pdf);
    QFont footer = body;
    footer.setPointSizeF(footer_points);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            pdf.newPage();
        painter.save();
        painter.translate(0, -i * page.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, i * page.height(), page.width(), page.height());
        painter.setClipRect(context.clip);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(footer);
        painter.setPen(QColor(96, 96, 96));
        painter.drawText(QRectF(0, page.height() + points_to_pixels(10), page.width(), points_to_pixels(12)),
                         Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("%1 / %2").arg(i + 1).arg(pages));
    }
    painter.end();
    return QFileInfo(output).size() > 0 ? 0 : 1;
}
