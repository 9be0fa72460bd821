// The buffer view's dumps of the loaded and the read-back image.
#include <algorithm>

#include "image/buff_view_dump.h"
#include "image/image_buffer.h"
#include "worker/request_scope.h"
#include "worker/thread_main.h"

void thread_main::slot_buff_view_byte_or_word(int chip_type, int flag, bool *color_buff, unsigned char *data_in,
                                              unsigned char *data_recv)
{
    RequestScope request(*this);
    // With a null pointer the request ends as succeeded, and no progress bar is shown.
    if (!color_buff || !data_in || !data_recv)
        return;
    emit signal_view_buff_progressBar_display();
    // The view's flags and both images hold IMAGE_DATA_SIZE bytes.
    const std::size_t size = std::min<std::size_t>(m_chip.code_size, IMAGE_DATA_SIZE) / 16 * 16;
    build_dump(
        data_in, data_recv, size, dump_unit_size(chip_type, flag), color_buff,
        [this](DumpPane pane, bool highlight, const QString &text) {
            // Lines of the loaded image go to one signal, those of the read-back image to the
            // other.
            if (pane == DumpPane::imported)
                emit signal_byte_or_word(highlight, text);
            else
                emit signal_byte_or_word_out(highlight, text);
        },
        [this](int percent) { emit signal_view_buff_progressBar_valueChanged(percent); });
    emit signal_view_buff_progressBar_hide();
}
