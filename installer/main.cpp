// setup: installs the appointment program from the folder it was started from. Without
// arguments it opens its window; --unattended and --uninstall run without one.
#include "Application.h"
#include "CommandLine.h"
#include "Info.h"
#include "QtDialogs.h"
#include "SetupOptions.h"
#include "Setupmai.h"
#include "Unattended.h"
#include "Variant.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler qtDefaultHandler = nullptr;

// A run for a script has no session: Qt's note that it has no runtime folder is no message for
// the person reading the run's output.
void withoutSessionNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (qtDefaultHandler)
        qtDefaultHandler(type, context, text);
}

} // namespace

int main(int argc, char** argv) {
    // The installer's versions of the shared units.
    SetVariant(TVariant::Installer);
    const auto parsed = ParseSetupOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.Options)
        return ReportUsageError("setup", parsed.Error, SetupUsage());
    const TSetupOptions& options = *parsed.Options;
    if (options.Mode == TSetupMode::Help)
        return ReportHelp(SetupUsage());
    if (options.Mode == TSetupMode::Version)
        return ReportVersion("setup");
    // Runs for scripts need no display.
    const bool windowless = options.Mode == TSetupMode::Unattended ||
                            (options.Mode == TSetupMode::Uninstall && !options.Confirm);
    if (windowless && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (windowless)
        qtDefaultHandler = qInstallMessageHandler(withoutSessionNotes);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QtDialogs dialogs;
    SetDialogs(&dialogs);
    std::string reason;
    if (!ConfigureGroupFolders(options, reason)) {
        std::fprintf(stderr, "setup: %s\n", reason.c_str());
        return 2;
    }
    Application().SetTitle("Setup Dadeviz");
    int result = 0;
    if (options.Mode == TSetupMode::Unattended) {
        result = RunUnattended(options);
    } else if (options.Mode == TSetupMode::Uninstall) {
        result = RunUninstall(options);
    } else {
        // Only the window offers a default target (made where missing).
        ChooseStandardProgramDirs();
        Application().CreateForm<TSetupForm>();
        Application().CreateForm<TSetupInfoForm>();
        result = Application().Run();
    }
    Application().DestroyComponents();
    SetDialogs(nullptr);
    return result;
}
