/*
 * Fills the about box from the per-user configuration. The constructor builds the form and sets
 * the logo; init, a slot, then sets the title and the label texts, so the labels show only the
 * form's defaults until init runs.
 */
#include "app/dialog_about.h"

#include "config/program_files.h"
#include "ui_dialog_about.h"

#include <QPixmap>

Dialog_about::Dialog_about(const ProgramFiles &files, QWidget *parent)
    : QDialog(parent), m_files(files), ui(new Ui::Dialog_about)
{
    ui->setupUi(this);
    ui->label_logo->setPixmap(QPixmap(QStringLiteral(":/res/logo_big.bmp")));
}

Dialog_about::~Dialog_about()
{
    delete ui;
}

void Dialog_about::init()
{
    setWindowTitle(m_files.text(QStringLiteral("OPERATION_TIPS/menu_about")));
    const QSettings *conf = &m_files.user_conf();
    ui->label_software->setText(conf->value(QStringLiteral("ABOUT/software")).toString() +
                                conf->value(QStringLiteral("Info/Version")).toString());
    ui->label_hardware->setText(conf->value(QStringLiteral("ABOUT/hardware")).toString() +
                                conf->value(QStringLiteral("Info/Hardware")).toString());
    QStringList contact;
    // Absent or empty keys are skipped, so the lines joined below have no blank line between them.
    for (const char *key : {"ABOUT/company", "ABOUT/address", "ABOUT/phone", "ABOUT/web"}) {
        const QString line = conf->value(QLatin1String(key)).toString();
        if (!line.isEmpty())
            contact << line;
    }
    ui->label_contact->setText(contact.join(QLatin1Char('\n')));
}
