#pragma once

#include <QTextCharFormat>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class ProgramFiles;
struct ImageBuffer;
class QPlainTextEdit;

namespace Ui {
class Form_buff_view;
}

// The buffer view: the loaded image and the image read back from the programmer side by
// side, with their statistics, as hex dumps in bytes or in the chip's words. The worker
// makes the dumps and streams them in; the window only appends. Each arrangement is asked
// for once per opening and kept, so switching back and forth shows what was made.
class Form_buff_view : public QWidget {
    Q_OBJECT
public:
    // What the view shows of one image; data holds IMAGE_DATA_SIZE bytes.
    struct ImageView {
        unsigned char *data = nullptr;
        std::uint32_t length = 0;
        std::uint32_t start_address = 0;
        std::uint32_t end_address = 0;
        std::uint16_t crc16 = 0;

        static ImageView of(const ImageBuffer &image);
    };

    // Texts come from files, for as long as the view lives.
    explicit Form_buff_view(ProgramFiles &files, QWidget *parent = nullptr);
    ~Form_buff_view() override;

    // Shows the two images of a chip: captions, statistics, the difference flags of both
    // arrangements, and the word arrangement, whose dump it asks for. The images must not
    // change while the view is open.
    void init(int chip_type, std::uint32_t code_size, const ImageView &imported, const ImageView &received);

signals:
    void signal_click_byte_or_word(int chip_type, int flag, bool *color_buff, unsigned char *data_in,
                                   unsigned char *data_recv);

public slots:
    void slot_byte_or_word(bool color, QString str);
    void slot_byte_or_word_out(bool color, QString str);
    void slot_progressBar_display();
    void slot_progressBar_valueChanged(int value);
    void slot_progressBar_hide();

private slots:
    void on_radioButton_byte_clicked();
    void on_radioButton_word_clicked();

private:
    void apply_texts();
    void show_statistics(const ImageView &image, std::uint32_t code_size, bool imported);
    void show_arrangement(int flag);
    void request_dump(int flag);
    // The pane the next piece of a dump belongs to.
    QPlainTextEdit *target(bool imported) const;
    void append(QPlainTextEdit *pane, bool highlight, const QString &text);
    // Puts the pieces that arrived since the last time into their panes, one edit each, so
    // that a pane is laid out once for many pieces rather than once for each.
    void flush_pieces();

    Ui::Form_buff_view *ui;
    ProgramFiles &m_files;
    int m_chip_type = 0;
    ImageView m_imported;
    ImageView m_received;
    // Per arrangement (DUMP_BYTE, DUMP_WORD): the difference flags the worker reads while it
    // dumps, and whether the dump was asked for.
    std::array<std::unique_ptr<bool[]>, 2> m_flags;
    std::array<bool, 2> m_requested{};
    // Arrangements asked for whose dump has not ended, oldest first.
    std::deque<int> m_dumping;
    int m_shown = 1;
    QTextCharFormat m_normal;
    QTextCharFormat m_highlight;
    struct Piece {
        QPlainTextEdit *pane;
        bool highlight;
        QString text;
    };
    std::vector<Piece> m_pieces;
    QTimer m_flush;
};
