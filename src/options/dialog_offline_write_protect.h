#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

#include "config/chip_family.h"

class QCheckBox;
class ProgramFiles;

namespace Ui {
class Dialog_offline_write_protect;
}

// Lets the operator pick the flash blocks to write-protect; the flash options dialog
// reads the resulting mask after the dialog was accepted.
class Dialog_offline_write_protect : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_offline_write_protect(const ProgramFiles &files, QWidget *parent = nullptr);
    ~Dialog_offline_write_protect() override;

    // The chip (its family row with the model's quirks) of the next opening.
    void set_chip(const ChipFamily &family);
    std::uint32_t mask() const { return m_mask; }

public slots:
    void slot_init();

private slots:
    void on_pushButton_ok_clicked();
    void on_pushButton_cancle_clicked();

private:
    QCheckBox *block_box(int block) const;

    Ui::Dialog_offline_write_protect *ui;
    ChipFamily m_family;
    const ProgramFiles &m_files;
    std::array<bool, 32> m_blocks{};
    std::uint32_t m_mask = 0xFFFFFFFF;
};
