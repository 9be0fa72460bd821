// ombrel-cli udev-rule: the udev rule for the USB bridges the program looks for, those of
// OMBREL_USB_IDS and the configuration's MainSetting/usb_ids included.
#include "backends/programmer_backends.h"
#include "cli/cli_commands.h"
#include "cli/cli_context.h"

namespace {

int run_udev_rule(CliContext &context, const QStringList &args)
{
    if (!args.isEmpty())
        return context.argument_error(QStringLiteral("udev-rule takes no arguments"));
    std::vector<UsbBridgeId> ids;
    QString problem;
    if (!programmer_usb_ids(context.configured_usb_ids(), &ids, &problem))
        return context.argument_error(problem);
    context.print(QString::fromStdString(udev_rule(ids)).trimmed());
    return 0;
}

const CliCommandRegistration registration({QStringLiteral("udev-rule"),
                                           QStringLiteral("udev-rule        print the udev rule for the "
                                                          "programmer's USB bridges"),
                                           run_udev_rule});

} // namespace
