// Every text key the program looks up must have a real text in both language files.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "config/ini_file.h"
#include "support/test_home.h"

// Gathers every quoted text key from the program sources and checks that both language files next
// to the test binary give it a non-empty text and share one key set.
class TestLanguageFiles : public QObject {
    Q_OBJECT
private:
    // Keys of the same groups that live in the user configuration, not in the texts.
    const QSet<QString> m_conf_keys{"LOGIN/user", "LOGIN/passward", "LOGIN/save_pwd"};

    QSet<QString> keys_in_sources() const
    {
        // Matches a quoted string made of one of the listed groups, a slash and a key of letters,
        // digits and underscores; capture 1 is that string without its quotes.
        const QRegularExpression key(
            "\"((?:OPERATION_TIPS|COMMUNICATION_ERROR|MESSAGEBOX|LOGIN|DATA_ERROR|buf_dialog|web_dialog|UPDATE_TIP|"
            "OFFLINEWRITERDIALOG|offline_dialog_otp)/[A-Za-z0-9_]+)\"");
        QSet<QString> keys;
        QDirIterator it(QStringLiteral(OMBREL_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // A source file that cannot be opened is skipped without failing the test.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            auto matches = key.globalMatch(text);
            while (matches.hasNext()) {
                const QString found = matches.next().captured(1);
                if (!m_conf_keys.contains(found))
                    keys.insert(found);
            }
        }
        return keys;
    }

private slots:
    void every_looked_up_key_has_a_text_in_both_languages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("chinese") << "/language/chinese.ini";
        QTest::newRow("english") << "/language/english.ini";
    }
    void every_looked_up_key_has_a_text_in_both_languages()
    {
        QFETCH(QString, file);
        const QSet<QString> keys = keys_in_sources();
        // More than 30 keys guards against a scan that finds nothing, for instance when the source
        // path is wrong.
        QVERIFY(keys.size() > 30);
        const auto texts = open_ini(QCoreApplication::applicationDirPath() + file);
        QStringList missing;
        for (const QString &key : keys) {
            // An unquoted comma turns a value into a list whose text is empty.
            if (texts->value(key).toString().trimmed().isEmpty())
                missing << key;
        }
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    void both_files_hold_the_same_keys()
    {
        const auto chinese = open_ini(QCoreApplication::applicationDirPath() + "/language/chinese.ini");
        const auto english = open_ini(QCoreApplication::applicationDirPath() + "/language/english.ini");
        QStringList zh = chinese->allKeys();
        QStringList en = english->allKeys();
        // Sorted so that only the set of group/key pairs counts, not their order in the files.
        zh.sort();
        en.sort();
        QCOMPARE(zh, en);
    }
};

OMBREL_TEST_MAIN(TestLanguageFiles)
#include "test_language_files.moc"
