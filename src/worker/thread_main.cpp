#include "worker/thread_main.h"

#include "config/ini_file.h"
#include "config/texts.h"
#include "image/image_buffer.h"

thread_main::thread_main(QObject *parent) : QObject(parent)
{
    allocate_image_buffers();
}

thread_main::~thread_main()
{
    free_image_buffers();
}

QString thread_main::text(const QString &key) const
{
    return msg_text(m_texts.get(), key);
}

void thread_main::print_key(const QString &key, const QColor &colour)
{
    emit signal_print_msg(text(key), colour);
}

void thread_main::slot_set_language(QString language_path, QString conf_path, QString temp_dir)
{
    m_language_path = language_path;
    m_conf_path = conf_path;
    m_temp_dir = temp_dir;
    m_texts = open_ini(language_path);
}

void thread_main::slot_shifang()
{
    free_image_buffers();
}
