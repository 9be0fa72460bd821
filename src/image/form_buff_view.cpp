/*
 * Shows the imported and read-back images side by side, with their statistics and their hex dumps
 * in two arrangements, each held in its own pair of panes. init fills the statistics and
 * difference flags and asks for the word dump. A radio click shows its panes and asks for that
 * dump if it has not been asked for. The worker answers through the slots: its pieces are routed
 * to the panes of the oldest unfinished dump, queued, and inserted in batches by a zero-interval
 * timer. Hiding the progress bar ends that dump, so later pieces go to the next dump in the queue.
 */
#include "image/form_buff_view.h"

#include <QFontDatabase>
#include <QTextCursor>

#include "config/program_files.h"
#include "image/buff_view_dump.h"
#include "image/image_buffer.h"
#include "ui_form_buff_view.h"

Form_buff_view::ImageView Form_buff_view::ImageView::of(const ImageBuffer &image)
{
    ImageView v;
    // Only the pointer is copied; the image must stay alive while the view or the worker uses it.
    v.data = image.data;
    v.length = image.length;
    v.start_address = image.start_address;
    v.end_address = image.end_address;
    v.crc16 = image.crc16;
    return v;
}

Form_buff_view::Form_buff_view(ProgramFiles &files, QWidget *parent)
    : QWidget(parent), ui(new Ui::Form_buff_view), m_files(files)
{
    ui->setupUi(this);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (QPlainTextEdit *pane : {ui->textEdit_in, ui->textEdit_in_byte, ui->textEdit_recv, ui->textEdit_recv_byte}) {
        pane->setFont(fixed);
        // Appending millions of characters must not keep an undo history.
        pane->setUndoRedoEnabled(false);
    }
    m_normal.setForeground(Qt::black);
    // Differing units are red on a pale yellow background; other text is black.
    m_highlight.setForeground(Qt::red);
    m_highlight.setBackground(QColor(255, 236, 160));
    for (auto &flags : m_flags)
        flags.reset(new bool[IMAGE_DATA_SIZE]());
    ui->progressBar->hide();
    // Runs once the pieces queued now have all arrived.
    m_flush.setSingleShot(true);
    m_flush.setInterval(0);
    connect(&m_flush, &QTimer::timeout, this, &Form_buff_view::flush_pieces);
}

Form_buff_view::~Form_buff_view()
{
    delete ui;
}

void Form_buff_view::init(int chip_type, std::uint32_t code_size, const ImageView &imported,
                          const ImageView &received)
{
    m_chip_type = chip_type;
    m_imported = imported;
    m_received = received;
    // Requests, unfinished dumps and pending pieces are reset, so a new opening asks for its dumps
    // again.
    m_requested = {};
    m_dumping.clear();
    m_pieces.clear();
    for (QPlainTextEdit *pane : {ui->textEdit_in, ui->textEdit_in_byte, ui->textEdit_recv, ui->textEdit_recv_byte})
        pane->clear();
    apply_texts();
    show_statistics(imported, code_size, true);
    show_statistics(received, code_size, false);
    // Without both images the flags are left as they are, and request_dump asks for nothing.
    if (imported.data && received.data) {
        for (int flag : {DUMP_BYTE, DUMP_WORD})
            difference_flags(imported.data, received.data, IMAGE_DATA_SIZE, dump_unit_size(chip_type, flag),
                             m_flags[std::size_t(flag)].get());
    }
    ui->radioButton_word->setChecked(true);
    // The word arrangement is shown and asked for first; the byte dump is made only when its radio
    // button is clicked.
    show_arrangement(DUMP_WORD);
    request_dump(DUMP_WORD);
}

void Form_buff_view::apply_texts()
{
    const struct {
        QWidget *widget;
        const char *key;
    } captions[] = {
        {ui->label_start_in, "buf_dialog/start_in"},     {ui->label_end_in, "buf_dialog/end_in"},
        {ui->label_program_in, "buf_dialog/program_in"}, {ui->label_byte_in, "buf_dialog/byte_in"},
        {ui->label_crc_in, "buf_dialog/crc_in"},         {ui->label_start_recv, "buf_dialog/start_recv"},
        {ui->label_end_recv, "buf_dialog/end_recv"},     {ui->label_program_recv, "buf_dialog/program_end"},
        {ui->label_byte_recv, "buf_dialog/byte_recv"},   {ui->label_crc_recv, "buf_dialog/crc_recv"},
        {ui->radioButton_byte, "buf_dialog/ra_byte"},    {ui->radioButton_word, "buf_dialog/ra_word"},
        {ui->label_mode, "buf_dialog/mode"},
    };
    // The "text" property serves both the labels and the radio buttons.
    for (const auto &c : captions)
        c.widget->setProperty("text", m_files.text(QLatin1String(c.key)));
    ui->groupBox_in->setTitle(m_files.text(QStringLiteral("buf_dialog/gro_in")));
    ui->groupBox_recv->setTitle(m_files.text(QStringLiteral("buf_dialog/gro_recv")));
}

void Form_buff_view::show_statistics(const ImageView &image, std::uint32_t code_size, bool imported)
{
    QLineEdit *start = imported ? ui->lineEdit_in_start : ui->lineEdit_recv_start_address;
    QLineEdit *end = imported ? ui->lineEdit_in_end_address : ui->lineEdit_recv_end_address;
    QLineEdit *share = imported ? ui->lineEdit_in_pre : ui->lineEdit_recv_pre;
    QLineEdit *bytes = imported ? ui->lineEdit_in_byte_sum : ui->lineEdit_recv_byte_sum;
    QLineEdit *check = imported ? ui->lineEdit_in_check_code : ui->lineEdit_recv_check_code;
    // At least five hex digits: 0x1234 shows as "0x01234".
    start->setText(QString::asprintf("0x%05x", image.start_address));
    end->setText(QString::asprintf("0x%05x", image.end_address));
    share->setText(memory_share(image.length, code_size));
    bytes->setText(QString::number(image.length));
    check->setText(QString::number(image.crc16));
}

void Form_buff_view::show_arrangement(int flag)
{
    m_shown = flag;
    const bool bytes = flag == DUMP_BYTE;
    ui->textEdit_in_byte->setVisible(bytes);
    ui->textEdit_recv_byte->setVisible(bytes);
    ui->textEdit_in->setVisible(!bytes);
    ui->textEdit_recv->setVisible(!bytes);
}

void Form_buff_view::request_dump(int flag)
{
    // Each arrangement is asked for at most once per init; later clicks only switch the visible
    // panes.
    if (m_requested[std::size_t(flag)] || !m_imported.data || !m_received.data)
        return;
    m_requested[std::size_t(flag)] = true;
    m_dumping.push_back(flag);
    // The worker gets raw pointers to the flags and image data, which must stay valid until its
    // dump ends.
    emit signal_click_byte_or_word(m_chip_type, flag, m_flags[std::size_t(flag)].get(), m_imported.data,
                                   m_received.data);
}

void Form_buff_view::on_radioButton_byte_clicked()
{
    show_arrangement(DUMP_BYTE);
    request_dump(DUMP_BYTE);
}

void Form_buff_view::on_radioButton_word_clicked()
{
    show_arrangement(DUMP_WORD);
    request_dump(DUMP_WORD);
}

QPlainTextEdit *Form_buff_view::target(bool imported) const
{
    // Pieces arrive in request order, so they belong to the oldest unfinished dump. A byte click
    // while the word dump runs still leaves the word pieces in the word panes, and with no dump
    // pending the shown arrangement is used.
    const bool bytes = (m_dumping.empty() ? m_shown : m_dumping.front()) == DUMP_BYTE;
    if (imported)
        return bytes ? ui->textEdit_in_byte : ui->textEdit_in;
    return bytes ? ui->textEdit_recv_byte : ui->textEdit_recv;
}

void Form_buff_view::append(QPlainTextEdit *pane, bool highlight, const QString &text)
{
    // The pane is fixed when the piece arrives, before a later hide moves m_dumping on.
    m_pieces.push_back({pane, highlight, text});
    if (!m_flush.isActive())
        m_flush.start();
}

void Form_buff_view::flush_pieces()
{
    // A direct call from slot_progressBar_hide cancels the pending timer, since nothing will be
    // left for it.
    m_flush.stop();
    for (QPlainTextEdit *pane : {ui->textEdit_in, ui->textEdit_in_byte, ui->textEdit_recv, ui->textEdit_recv_byte}) {
        QTextCursor cursor(pane->document());
        bool editing = false;
        for (const Piece &piece : m_pieces) {
            if (piece.pane != pane)
                continue;
            // The edit block opens only for a pane that has pieces, with the cursor at the end so
            // the text is appended.
            if (!editing) {
                cursor.beginEditBlock();
                cursor.movePosition(QTextCursor::End);
                editing = true;
            }
            cursor.insertText(piece.text, piece.highlight ? m_highlight : m_normal);
        }
        if (editing)
            cursor.endEditBlock();
    }
    m_pieces.clear();
}

void Form_buff_view::slot_byte_or_word(bool color, QString str)
{
    append(target(true), color, str);
}

void Form_buff_view::slot_byte_or_word_out(bool color, QString str)
{
    append(target(false), color, str);
}

void Form_buff_view::slot_progressBar_display()
{
    // Reset before showing, so the last dump's 100 percent is not shown at the start.
    ui->progressBar->setValue(0);
    ui->progressBar->show();
}

void Form_buff_view::slot_progressBar_valueChanged(int value)
{
    ui->progressBar->setValue(value);
}

void Form_buff_view::slot_progressBar_hide()
{
    // Pending pieces go in first, so the finished dump is complete in its panes; popping it then
    // sends later pieces to the next dump.
    flush_pieces();
    ui->progressBar->hide();
    if (!m_dumping.empty())
        m_dumping.pop_front();
}
