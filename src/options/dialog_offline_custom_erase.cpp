/*
 * Dialog in which the operator types the NVR and flash sector lists of a custom erase. slot_init
 * must run before each showing: it sets the texts, clears earlier input and results, and enables
 * each list only where the chip family offers it. OK parses the enabled lists against the family's
 * rules. Only when both parse does it store the sector lists, the NVR word and the 16-byte flash
 * bitmap that the caller reads after accept; otherwise it shows a warning and the dialog stays
 * open.
 */
#include "options/dialog_offline_custom_erase.h"

#include "ui/prompts.h"
#include "config/chip_family.h"
#include "config/program_files.h"
#include "options/sector_list.h"
#include "ui_dialog_offline_custom_erase.h"

Dialog_offline_custom_erase::Dialog_offline_custom_erase(const ProgramFiles &files, QWidget *parent)
    : QDialog(parent), ui(new Ui::Dialog_offline_custom_erase), m_files(files)
{
    ui->setupUi(this);
}

Dialog_offline_custom_erase::~Dialog_offline_custom_erase()
{
    delete ui;
}

// The results are reset as well as the fields, so a cancelled run leaves empty lists, word 0 and a
// zeroed bitmap rather than those of an earlier chip.
void Dialog_offline_custom_erase::slot_init(char chip_type)
{
    m_chip_type = chip_type;
    ui->label_tip->setText(m_files.text(QStringLiteral("web_dialog/tip2")));
    ui->pushButton_cancle->setText(m_files.text(QStringLiteral("web_dialog/cancle")));
    ui->pushButton_ok->setText(m_files.text(QStringLiteral("web_dialog/ok")));
    ui->checkBox_flash_allerase->setText(m_files.text(QStringLiteral("web_dialog/flash_erase_all")));
    ui->label->setText(m_files.text(QStringLiteral("web_dialog/sector_example")));
    ui->textEdit_nvr->clear();
    ui->textEdit_flash->clear();
    ui->checkBox_flash_allerase->setChecked(false);
    m_nvr.clear();
    m_flash.clear();
    m_nvr_word = 0;
    m_flash_bitmap.fill(0);
    m_erase_all = false;

    const CustomErase &erase = chip_family(chip_type).custom_erase;
    ui->textEdit_nvr->setEnabled(erase.nvr.offered());
    ui->textEdit_flash->setEnabled(erase.flash.offered());
    // The erase-all box is offered only on families that offer no flash sector list.
    ui->checkBox_flash_allerase->setEnabled(!erase.flash.offered());
    ui->label_sector_nvr->setText(m_files.text(QLatin1String(erase.nvr_label_key)));
    ui->label_sector_flash->setText(m_files.text(QLatin1String(erase.flash_label_key)));
}

void Dialog_offline_custom_erase::on_pushButton_ok_clicked()
{
    std::vector<int> nvr;
    std::vector<int> flash;
    const CustomErase &erase = chip_family(m_chip_type).custom_erase;
    // A disabled list counts as valid and leaves its vector empty. The flash list is parsed only
    // when the NVR list passed, so one warning covers both lists.
    const bool nvr_ok = !ui->textEdit_nvr->isEnabled() ||
                        parse_sector_list(ui->textEdit_nvr->toPlainText(), erase.nvr, nvr);
    const bool flash_ok = nvr_ok && (!ui->textEdit_flash->isEnabled() ||
                                     parse_sector_list(ui->textEdit_flash->toPlainText(), erase.flash, flash));
    if (!nvr_ok || !flash_ok) {
        show_message(QMessageBox::Warning, m_files.text(QStringLiteral("OFFLINEWRITERDIALOG/msg_title")),
                     m_files.text(QStringLiteral("OFFLINEWRITERDIALOG/offline_custom_erase")), QMessageBox::Ok,
                     this);
        return;
    }
    // Results are written only after both lists pass, so a refused OK keeps the previous accepted
    // values.
    m_nvr = nvr;
    m_flash = flash;
    m_nvr_word = nvr_sector_word(nvr);
    m_flash_bitmap = flash_sector_bitmap(flash);
    m_erase_all = ui->checkBox_flash_allerase->isChecked();
    accept();
}

void Dialog_offline_custom_erase::on_pushButton_cancle_clicked()
{
    reject();
}

void Dialog_offline_custom_erase::on_checkBox_flash_allerase_stateChanged(int state)
{
    // Keeps m_erase_all in step while the dialog is open; OK reads the box again, so the accepted
    // value always matches it.
    m_erase_all = state == Qt::Checked;
}
