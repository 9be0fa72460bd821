/*
 * Sets up the worker's link, program folder and image buffers, and turns message keys into
 * coloured report lines, each preceded by its key. RequestScope keeps its depth, outcome and
 * continuation flag in the worker, which it may reach as a friend, so nested slots of one worker
 * share them and only the outermost scope emits signal_request_finished. The setting slots only
 * copy what the window sends, for the requests that follow to read.
 */
#include "worker/thread_main.h"

#include <QCoreApplication>

#include <algorithm>

#include "config/ini_file.h"
#include "config/texts.h"
#include "image/image_buffer.h"
#include "worker/request_scope.h"

// The link prints through print_key, so its lines carry their keys like the worker's own.
thread_main::thread_main(QObject *parent)
    : QObject(parent), m_link(m_chip, [this](const QString &key, const QColor &colour) { print_key(key, colour); }),
      m_program_dir(QCoreApplication::applicationDirPath())
{
    allocate_image_buffers();
}

thread_main::~thread_main()
{
    free_image_buffers();
}

RequestScope::RequestScope(thread_main &worker) : m_worker(worker)
{
    // Only the outermost scope resets the outcome, so a nested slot cannot clear a failure the
    // outer one already recorded.
    if (m_worker.m_request_depth++ == 0)
        m_worker.m_outcome = RequestOutcome::succeeded;
}

RequestScope::~RequestScope()
{
    if (--m_worker.m_request_depth == 0) {
        // A deferred request ends here silently; the reply's handler later opens a scope at depth
        // 0, which resets the outcome and reports.
        if (m_worker.m_request_continues) {
            m_worker.m_request_continues = false;
            return;
        }
        // Stored before the emit, so a caller on this thread can read it once the slot returns.
        m_worker.m_last_outcome = m_worker.m_outcome;
        emit m_worker.signal_request_finished(m_worker.m_outcome);
    }
}

void RequestScope::fail(RequestOutcome outcome)
{
    // The enumerators' order makes max keep the worse one: after fail() then fail(refused) the
    // outcome is refused, and a later fail() leaves it refused.
    m_worker.m_outcome = std::max(m_worker.m_outcome, outcome);
}

void RequestScope::continue_later()
{
    // At any inner depth the call is ignored, so a nested slot cannot stop the outermost report.
    if (m_worker.m_request_depth == 1)
        m_worker.m_request_continues = true;
}

QString thread_main::text(const QString &key) const
{
    // Before the first slot_set_language every key gives an empty text.
    return m_texts ? m_texts->text(key) : QString();
}

void thread_main::print_key(const QString &key, const QColor &colour)
{
    emit signal_print_key(key);
    emit signal_print_msg(text(key), colour);
}

void thread_main::print_value(const QString &key, const QString &value, const QColor &colour)
{
    emit signal_print_key(key);
    // The value is appended straight to the text, with no separator.
    emit signal_print_msg(text(key) + value, colour);
}

void thread_main::slot_set_language(std::shared_ptr<const Texts> texts, QString conf_path, QString temp_dir,
                                    bool english)
{
    m_texts = std::move(texts);
    m_conf_path = conf_path;
    m_temp_dir = temp_dir;
    m_english = english;
}

void thread_main::slot_set_chip(ChipSettings chip)
{
    m_chip = chip;
}

void thread_main::slot_set_operation_mode(OperationMode mode)
{
    m_mode = mode;
}

void thread_main::slot_set_firmware_update_needed(bool needed)
{
    // A later connection overwrites this flag from the programmer's status.
    m_link.state().firmware_update_needed = needed;
}

void thread_main::slot_shifang()
{
    free_image_buffers();
}
