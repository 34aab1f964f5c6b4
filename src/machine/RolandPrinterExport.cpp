/*
 * Runs a small menu in a loop around the stored output settings and ends by writing the path file
 * as a printer job. The menu items share no variables: each function reads the settings section
 * afresh and writes it back whole, so a change made by one item is seen by the next.
 */
#include "machine/RolandPrinterExport.h"

#include "core/MachineSections.h"
#include "core/Messages.h"
#include "core/ScreenPixels.h"
#include "exchange/RawSpooling.h"
#include "machine/HpglOutput.h"
#include "ui/HelpViewer.h"
#include "ui/ParamForms.h"

namespace zevo {

TestSeam<void(TChoiceMenu& menu)> RunRolandMenuTestSeam{RunChoiceMenu};

namespace {

std::string Msg(int16_t number) { return GetMessageText(number, -39); }

}  // namespace

std::string GetRolandPrinterName() { return ReadOutputSettings().PrinterName.str(); }

// Reads the whole record before changing two fields, so the other output settings are kept.
void SetRolandPrinterDestination() {
    TOutputSettings s = ReadOutputSettings();
    s.CoordinateSeparator = ',';
    s.OutputDestination = 'D';
    WriteOutputSettings(s);
}

void EditRolandPrinterParameters() {
    TOutputSettings s = ReadOutputSettings();
    TParamForm form{};
    form[0] = MakeParamField(Msg(220), 'S', 8, s.ParkX, -10000, 10000, 3);
    form[1] = MakeParamField(Msg(221), 'S', 8, s.ParkY, -10000, 10000, 3);
    form[2] = MakeParamField(Msg(227), 'S', 8, s.SafetyHeight, -10000, 10000, 3);
    form[3] = MakeParamField(Msg(144), 'S', 8, s.PlotterStep, 0.0001f, 0.1f, 5);
    RunParameterFormPlain(kRolandParameterCaption, form, 4);
    // Exit code 3 or an unchanged form leaves before the write, so the stored separator stays as
    // it was too.
    if (ExitCode(form) == 3 || Changed(form) == 0) return;
    s.ParkX = form[0].Value;
    s.ParkY = form[1].Value;
    s.SafetyHeight = form[2].Value;
    s.PlotterStep = form[3].Value;
    s.CoordinateSeparator = ',';
    WriteOutputSettings(s);
}

void ExportRolandPrinter(const std::string& input) {
    for (;;) {
        TChoiceMenu menu;
        InitChoiceMenu(menu);
        menu.X = CursorX;
        menu.Y = static_cast<int16_t>(CursorY - 32);
        // Read again on each pass, so the title follows a change of the stored printer; it is cut
        // to 49 characters.
        menu.Title = GetRolandPrinterName().substr(0, 49);
        menu.Items[0] = Msg(3883);
        menu.Items[1] = Msg(1456);
        menu.Items[2] = Msg(193);
        menu.Items[3] = Msg(1154);
        menu.ItemPictures[0] = "Printer16";
        menu.ItemPictures[1] = "Parameter";
        menu.ItemPictures[2] = "_ROLANDDG";
        menu.ItemPictures[3] = "HILFE_W";
        RunRolandMenuTestSeam(menu);
        switch (menu.Choice) {
            case 1: RememberRolandPrinterName(); break;
            case 2: EditRolandPrinterParameters(); break;
            // The destination is stored before the job is written, and this is the one item that
            // ends the menu; a choice outside 1 to 4 also leaves it.
            case 3:
                SetRolandPrinterDestination();
                WriteMachineHpgl(input, "", kRolandPrinterDialect);
                return;
            case 4: ShowHelp(kRolandPrinterCommand); break;
            default: return;
        }
    }
}

}  // namespace zevo
