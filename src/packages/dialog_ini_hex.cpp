/*
 * Lets the operator pick a program file and a package output path. slot_init must run before the
 * dialog is shown, since it sets the file type and starting directory and clears the previous
 * run's choices. OK accepts only when both paths are set.
 */
#include "packages/dialog_ini_hex.h"

#include <QFileInfo>

#include "image/local_file_kind.h"
#include "packages/package_file.h"
#include "ui/prompts.h"
#include "ui_dialog_ini_hex.h"

Dialog_INI_HEX::Dialog_INI_HEX(QWidget *parent) : QDialog(parent), ui(new Ui::Dialog_INI_HEX)
{
    ui->setupUi(this);
}

Dialog_INI_HEX::~Dialog_INI_HEX()
{
    delete ui;
}

QString Dialog_INI_HEX::hex_path() const
{
    return ui->lineEdit_HEX->text().trimmed();
}

void Dialog_INI_HEX::slot_init(int m_chip_type, QDir m_current_exe_path, QString m_file_open_path_last,
                               QString m_file_open_Qdir_last)
{
    this->m_chip_type = m_chip_type;
    this->m_current_exe_path = m_current_exe_path;
    this->m_file_open_path_last = m_file_open_path_last;
    this->m_file_open_Qdir_last = m_file_open_Qdir_last;
    // The chip's loader file type decides the browse filter below.
    m_hex_type = local_file_kind(m_chip_type).type;
    m_output_path.clear();
    ui->lineEdit_HEX->clear();
    ui->label_output->clear();
}

void Dialog_INI_HEX::on_pushButton_hex_clicked()
{
    // Any type other than "hex" gets the ihex filter.
    const bool hex = m_hex_type == QLatin1String("hex");
    const QString filter = hex ? QStringLiteral("烧录文件 (*.hex *.HEX);") : QStringLiteral("烧录文件 (*.ihex *.IHEX);");
    // Browsing starts in the last program directory, or in m_current_exe_path when none was chosen
    // yet.
    const QString directory =
        m_file_open_Qdir_last.isEmpty() ? m_current_exe_path.absolutePath() : m_file_open_Qdir_last;
    const QString path = ask_open_file(this, QStringLiteral("选择烧录文件"), directory, filter);
    if (path.isEmpty())
        return;
    ui->lineEdit_HEX->setText(path);
    m_file_open_path_last = path;
    // Remembered so that the next browse and the save dialog start there.
    m_file_open_Qdir_last = QFileInfo(path).absolutePath();
}

void Dialog_INI_HEX::on_pushButton_create_clicked()
{
    const QString path = ask_save_file(this, QStringLiteral("生成文件"), m_file_open_Qdir_last,
                                       QStringLiteral("Varnel文件(.varnel)"));
    if (path.isEmpty())
        return;
    // The path shown is the one output_path returns, as package_output_path made it from the
    // choice.
    m_output_path = package_output_path(path);
    ui->label_output->setText(m_output_path);
}

void Dialog_INI_HEX::on_pushButton_OK_clicked()
{
    // The output path is checked first, so when both are missing only its warning shows.
    if (m_output_path.isEmpty()) {
        show_message(QMessageBox::Warning, windowTitle(), QStringLiteral("请输入配置文件的输出路径"), QMessageBox::Ok,
                     this);
        return;
    }
    if (hex_path().isEmpty()) {
        show_message(QMessageBox::Warning, windowTitle(), QStringLiteral("请导入要生成配置文件的HEX/IHEX文件"),
                     QMessageBox::Ok, this);
        return;
    }
    accept();
}

void Dialog_INI_HEX::on_pushButton_CANCLE_clicked()
{
    reject();
}
