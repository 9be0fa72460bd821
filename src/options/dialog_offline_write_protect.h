#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QSettings;

namespace Ui {
class Dialog_offline_write_protect;
}

// Lets the operator pick the flash blocks to write-protect; the flash options dialog
// reads the resulting mask after the dialog was accepted.
class Dialog_offline_write_protect : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_offline_write_protect(QWidget *parent = nullptr);
    ~Dialog_offline_write_protect() override;

    void set_chip(int chip_type, const QString &chip_name, const QSettings *texts);
    std::uint32_t mask() const { return m_mask; }

public slots:
    void slot_init();

private slots:
    void on_pushButton_ok_clicked();
    void on_pushButton_cancle_clicked();

private:
    QCheckBox *block_box(int block) const;

    Ui::Dialog_offline_write_protect *ui;
    int m_chip_type = 0;
    QString m_chip_name;
    const QSettings *m_texts = nullptr;
    std::array<bool, 32> m_blocks{};
    std::uint32_t m_mask = 0xFFFFFFFF;
};
