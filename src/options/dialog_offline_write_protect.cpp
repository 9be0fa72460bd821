/*
 * Drives the block write-protect dialog. set_chip stores the family row, and slot_init relabels
 * the dialog, unchecks all 32 block boxes and shows only as many as the family has. The OK handler
 * turns the checked, visible boxes into a mask through protect_mask_from_blocks and then accepts.
 * Once slot_init has run, a cancelled dialog leaves mask() at the family's start mask; before that
 * it is 0xFFFFFFFF.
 */
#include "options/dialog_offline_write_protect.h"

#include "config/program_files.h"
#include "options/protect_mask.h"
#include "ui_dialog_offline_write_protect.h"

Dialog_offline_write_protect::Dialog_offline_write_protect(const ProgramFiles &files, QWidget *parent)
    : QDialog(parent), ui(new Ui::Dialog_offline_write_protect), m_files(files)
{
    ui->setupUi(this);
}

Dialog_offline_write_protect::~Dialog_offline_write_protect()
{
    delete ui;
}

void Dialog_offline_write_protect::set_chip(const ChipFamily &family)
{
    m_family = family;
}

QCheckBox *Dialog_offline_write_protect::block_box(int block) const
{
    // Boxes are looked up by object name, checkBox_0 through checkBox_31, as laid out in the form.
    return findChild<QCheckBox *>(QStringLiteral("checkBox_%1").arg(block));
}

void Dialog_offline_write_protect::slot_init()
{
    ui->label_tip->setText(m_files.text(QStringLiteral("web_dialog/tip")));
    ui->pushButton_cancle->setText(m_files.text(QStringLiteral("web_dialog/cancle")));
    ui->pushButton_ok->setText(m_files.text(QStringLiteral("web_dialog/ok")));
    m_blocks.fill(false);
    const int shown = m_family.write_protect.blocks;
    for (int i = 0; i < 32; ++i) {
        QCheckBox *box = block_box(i);
        box->setText(m_files.text(QStringLiteral("web_dialog/block")) + QString::number(i));
        box->setChecked(false);
        // Boxes past the family's block count are hidden. For example, with 8 blocks, checkBox_8
        // to checkBox_31 stay hidden and unchecked.
        box->setVisible(i < shown);
    }
    m_mask = m_family.write_protect.start_mask;
}

void Dialog_offline_write_protect::on_pushButton_ok_clicked()
{
    const int shown = m_family.write_protect.blocks;
    for (int i = 0; i < 32; ++i)
        m_blocks[static_cast<std::size_t>(i)] = i < shown && block_box(i)->isChecked();
    m_mask = protect_mask_from_blocks(m_family, m_family.write_protect.start_mask, m_blocks);
    accept();
}

void Dialog_offline_write_protect::on_pushButton_cancle_clicked()
{
    reject();
}
