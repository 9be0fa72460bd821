/*
 * Drives the program's dialogs in tests without a user. The constructor loads the program files in
 * English, clears their user configuration and installs a message handler that records each
 * message text and answers Ok. The destructor empties the message, dialog and file handlers. fill
 * sets widgets from a "name=value;…" string, and press clicks a push button found by its object
 * name.
 */
#include "dialog_driver.h"

#include "ui/prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QtTest>

DialogDriver::DialogDriver() : m_files(QCoreApplication::applicationDirPath())
{
    m_files.use_english(true);
    m_files.user_conf().clear();
    // The handler captures this. That is why the destructor must reset it: otherwise a later
    // message would write into a driver that no longer exists.
    set_message_handler([this](const MessageRequest &request) {
        messages << request.text;
        return QMessageBox::Ok;
    });
}

DialogDriver::~DialogDriver()
{
    set_message_handler({});
    set_dialog_handler({});
    set_file_handler({});
}

QString DialogDriver::text(const QString &key) const
{
    return m_files.text(key);
}

bool DialogDriver::fill(QWidget *dialog, const QString &setup)
{
    for (const QString &pair : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // For a pair without '=', eq is -1 and left(-1) gives the whole pair. That case is
        // rejected together with a missing widget just below.
        const int eq = pair.indexOf(QLatin1Char('='));
        const QString name = pair.left(eq);
        const QString value = pair.mid(eq + 1);
        QWidget *w = dialog->findChild<QWidget *>(name);
        if (eq < 0 || !w) {
            qWarning("no widget for %s", qPrintable(pair));
            return false;
        }
        if (auto *box = qobject_cast<QCheckBox *>(w)) {
            // The box is clicked only when its state differs from the wanted one, so its signals
            // fire as they would for a user. A disabled box that would need changing fails the
            // fill.
            if (box->isChecked() != (value == QLatin1String("1"))) {
                if (!box->isEnabled()) {
                    qWarning("%s is disabled", qPrintable(name));
                    return false;
                }
                box->click();
            }
        } else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
            // The value is ignored: naming a radio button selects it.
            radio->click();
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            // The value carries a leading character before the index, so "#2" becomes index 2.
            combo->setCurrentIndex(value.mid(1).toInt());
        } else if (auto *line = qobject_cast<QLineEdit *>(w)) {
            line->setText(value);
        } else if (auto *edit = qobject_cast<QTextEdit *>(w)) {
            edit->setPlainText(value);
        } else {
            // Any other widget type fails the fill without a warning.
            return false;
        }
    }
    return true;
}

void DialogDriver::press(QWidget *dialog, const char *button)
{
    dialog->findChild<QPushButton *>(QLatin1String(button))->click();
}
