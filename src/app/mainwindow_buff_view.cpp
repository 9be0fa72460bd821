// The buffer view: the loaded and the read-back image side by side.
#include "app/mainwindow.h"

#include "config/chip_settings.h"
#include "config/report_colours.h"
#include "image/image_buffer.h"
#include "worker/thread_main.h"

// Wires the view and the worker both ways: a byte or word click goes to the worker and also counts
// as a started request, while the worker's dump output and its progress-bar show, value and hide
// signals come back to the view. m_worker must already be set, because its pointer is read when
// connecting.
void MainWindow::connect_buff_view()
{
    thread_main *w = m_worker;
    Form_buff_view *view = &m_buff_view;
    connect(view, &Form_buff_view::signal_click_byte_or_word, w, &thread_main::slot_buff_view_byte_or_word);
    // A dump is a request like any other: the controls wait for its end.
    connect(view, &Form_buff_view::signal_click_byte_or_word, this, &MainWindow::slot_request_started);
    connect(w, &thread_main::signal_byte_or_word, view, &Form_buff_view::slot_byte_or_word);
    connect(w, &thread_main::signal_byte_or_word_out, view, &Form_buff_view::slot_byte_or_word_out);
    connect(w, &thread_main::signal_view_buff_progressBar_display, view, &Form_buff_view::slot_progressBar_display);
    connect(w, &thread_main::signal_view_buff_progressBar_valueChanged, view,
            &Form_buff_view::slot_progressBar_valueChanged);
    connect(w, &thread_main::signal_view_buff_progressBar_hide, view, &Form_buff_view::slot_progressBar_hide);
}

void MainWindow::on_pushButton_view_buffer_clicked()
{
    slot_print_msg(text("OPERATION_TIPS/buff_view"), report_colour(ReportKind::progress));
    // Fixes the view at its present size so the operator cannot resize it.
    m_buff_view.setFixedSize(m_buff_view.size());
    // Application modality blocks the main window and its controls while the view is open.
    m_buff_view.setWindowModality(Qt::ApplicationModal);
    // The view is initialised again on each opening from the current chip's type and code size and
    // both image buffers, so it reflects the state at the click.
    m_buff_view.init(current_chip.chip_type, current_chip.code_size, Form_buff_view::ImageView::of(main_image), Form_buff_view::ImageView::of(read_back_image));
    m_buff_view.show();
}
