#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <vector>

class ProgramFiles;

namespace Ui {
class Dialog_offline_custom_erase;
}

// Takes the Nvr and Flash sectors of a custom erase as typed lists; the flash options
// dialog reads the result after the dialog was accepted.
class Dialog_offline_custom_erase : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_offline_custom_erase(const ProgramFiles &files, QWidget *parent = nullptr);
    ~Dialog_offline_custom_erase() override;

    std::uint16_t nvr_word() const { return m_nvr_word; }
    const std::array<unsigned char, 16> &flash_bitmap() const { return m_flash_bitmap; }
    const std::vector<int> &nvr_sectors() const { return m_nvr; }
    const std::vector<int> &flash_sectors() const { return m_flash; }
    bool flash_erase_all() const { return m_erase_all; }

public slots:
    void slot_init(char chip_type);

private slots:
    void on_pushButton_ok_clicked();
    void on_pushButton_cancle_clicked();
    void on_checkBox_flash_allerase_stateChanged(int state);

private:
    Ui::Dialog_offline_custom_erase *ui;
    const ProgramFiles &m_files;
    int m_chip_type = 0;
    std::vector<int> m_nvr;
    std::vector<int> m_flash;
    std::uint16_t m_nvr_word = 0;
    std::array<unsigned char, 16> m_flash_bitmap{};
    bool m_erase_all = false;
};
