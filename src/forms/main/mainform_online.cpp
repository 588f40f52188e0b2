// The main window's online parts: the Help menu with the update check and
// "Support Us!", the tool bar's support button, the implant management
// window, and the web pages the inspectors open.
#include "forms/main/mainform.h"

#include "forms/inspectors/systeminspector.h"
#include "forms/online/implantreport.h"
#include "forms/online/implants.h"
#include "forms/online/online.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

void TMainForm::CreateOnlineServices()
{
    Online = new TOnlineServices(
        Settings.Web, [this](const QString& Line) { Log(Line); }, this);

    acSupportUs = NewAction("acSupportUs", QStringLiteral("Support Us!"), QString(),
                            QStringLiteral("support Quillon by donating ISK"),
                            &TMainForm::acSupportUsExecute);
    acCheckUpdate = NewAction("acCheckUpdate", QStringLiteral("Check for Updated Version"),
                              QStringLiteral("help"), QString(), &TMainForm::acCheckUpdateExecute);
    acImplantManage =
        NewAction("acImplantManage", QStringLiteral("Implant Management"), QStringLiteral("tools"),
                  QString(), &TMainForm::acImplantManageExecute);

    // "Help" stands last but for the hidden "Debug" menu.
    MenuByCaption(QStringLiteral("Help"))->addActions({acSupportUs, acCheckUpdate});
    // Until the agent search (whose link label opens it) exists, the implant
    // window is reached from the Tools menu.
    if (QMenu* tools = MenuByCaption(QStringLiteral("Tools")))
        tools->addAction(acImplantManage);

    ToolBar->addSeparator();
    ToolBar->addAction(acSupportUs);

    reportImplantForm = new TreportImplantForm(Settings.Web, this);
    implantUpdateForm = new TimplantUpdateForm(Settings.Web, reportImplantForm, this);
}

void TMainForm::acSupportUsExecute()
{
    Online->OpenSupportPage();
}

void TMainForm::acCheckUpdateExecute()
{
    Online->CheckForUpdate(false);
}

void TMainForm::acImplantManageExecute()
{
    implantUpdateForm->SetGalaxy(Galaxy);
    reportImplantForm->SetGalaxy(Galaxy);
    implantUpdateForm->exec();
}
