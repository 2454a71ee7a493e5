#pragma once
// Gives the data module's report component its windows: the modal preview of a statement and, in a
// developer run, the designer. The main window calls this once; the data module itself keeps no widget.

class QWidget;
class TAppDM;

// Parent may go before the data module: the windows then open without one.
void InstallReportWindows(TAppDM& DM, QWidget* Parent);
