// The user manuals as a reader gets them: read from the PDF files themselves with the PDF
// tools of the system, not from what the typesetting tool meant to write.
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <map>

#include "support/test_home.h"

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("(%1 failed: %2)").arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestManuals : public QObject {
    Q_OBJECT
private slots:
    void manual_reads_like_a_manual_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<QString>("last_chapter");
        QTest::newRow("Chinese") << "Ombrel烧录器使用说明.pdf" << "目录" << "15. 在 Linux 上使用烧录器";
        QTest::newRow("English") << "Instructions for using Ombrel burner.pdf" << "Contents"
                                 << "15. The programmer on Linux";
    }
    void manual_reads_like_a_manual()
    {
        QFETCH(QString, file);
        QFETCH(QString, contents);
        QFETCH(QString, last_chapter);
        const QString pdf = QCoreApplication::applicationDirPath() + "/Doc/" + file;

        const QRegularExpression pages_line("^Pages:\\s+(\\d+)$", QRegularExpression::MultilineOption);
        const int pages = pages_line.match(run("pdfinfo", {pdf})).captured(1).toInt();
        QVERIFY2(pages >= 5, qPrintable(QString::number(pages)));

        // The body is the size most of the text is set in, weighted by its characters.
        QXmlStreamReader xml(run("pdftohtml", {"-xml", "-i", "-stdout", "-zoom", "1", pdf}));
        std::map<QString, int> size_of_font;
        std::map<int, int> characters_of_size;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("fontspec"))
                size_of_font[xml.attributes().value("id").toString()] = xml.attributes().value("size").toInt();
            else if (xml.isStartElement() && xml.name() == QLatin1String("text")) {
                const int size = size_of_font[xml.attributes().value("font").toString()];
                characters_of_size[size] += xml.readElementText(QXmlStreamReader::IncludeChildElements).size();
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        int body = 0;
        int most = 0;
        int largest = 0;
        for (const auto &size : characters_of_size) {
            if (size.second > most) {
                most = size.second;
                body = size.first;
            }
            largest = std::max(largest, size.first);
        }
        QVERIFY2(body >= 10 && body <= 11, qPrintable(QStringLiteral("body %1 pt").arg(body)));
        // Headings stand out from the body.
        QVERIFY(largest >= body + 4);

        // A table of contents on the first page, down to the last chapter with its page.
        const QString first_page = run("pdftotext", {"-f", "1", "-l", "1", "-layout", pdf, "-"});
        QVERIFY(first_page.contains(contents));
        const QRegularExpression entry(QRegularExpression::escape(last_chapter) + "\\s+(\\d+)");
        const int last_page = entry.match(first_page).captured(1).toInt();
        QVERIFY2(last_page >= 2 && last_page <= pages, qPrintable(first_page));
        // The chapter is on the page the contents name.
        const QString that_page =
            run("pdftotext", {"-f", QString::number(last_page), "-l", QString::number(last_page), pdf, "-"});
        QVERIFY(that_page.contains(last_chapter));

        // The pictures of the windows.
        const QStringList images = run("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY2(images.size() >= 7, qPrintable(QString::number(images.size())));
    }
};

OMBREL_TEST_MAIN(TestManuals)
#include "test_manuals.moc"
