#pragma once

#include <QDialog>
#include <QDir>

namespace Ui {
class Dialog_INI_HEX;
}

// The configuration-package generator's dialog: the program file to package and the
// package file to write. Accepted only with both named; the main window then loads the
// program and writes the package.
class Dialog_INI_HEX : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_INI_HEX(QWidget *parent = nullptr);
    ~Dialog_INI_HEX() override;

    QString hex_path() const;
    // The loader's file type of the chip family ("hex" or "ihex").
    QString hex_type() const { return m_hex_type; }
    QString output_path() const { return m_output_path; }
    // Directory of the program file chosen last.
    QString last_directory() const { return m_file_open_Qdir_last; }

public slots:
    void slot_init(int m_chip_type, QDir m_current_exe_path, QString m_file_open_path_last,
                   QString m_file_open_Qdir_last);

private slots:
    void on_pushButton_hex_clicked();
    void on_pushButton_create_clicked();
    void on_pushButton_OK_clicked();
    void on_pushButton_CANCLE_clicked();

private:
    Ui::Dialog_INI_HEX *ui;
    int m_chip_type = 0;
    QDir m_current_exe_path;
    QString m_file_open_path_last;
    QString m_file_open_Qdir_last;
    QString m_hex_type;
    QString m_output_path;
};
