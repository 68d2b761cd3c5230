// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ManagerActions.h"

namespace garrison {

namespace {

using Id = ManagerActionId;

// The Server tab's actions. Flag, Deflag and ShowFiles have buttons, in that order. ManualDownload
// has no caption, so it appears only in the pop-up menu, after the buttons as the header's order
// requires. ShowFiles alone is single-row, and none of the four is marked as a long job.
constexpr ManagerAction kServerActions[] = {
    {Id::Flag, "DSTR_MANAGER_AA_FLAG", "DSTR_MANAGER_AA_FLAG_TT", "DSTR_MANAGER_AA_POP_FLAG", false, false},
    {Id::Deflag, "DSTR_MANAGER_AA_DEFLAG", "DSTR_MANAGER_AA_DEFLAG_TT", "DSTR_MANAGER_AA_POP_DEFLAG", false, false},
    {Id::ShowFiles, "DSTR_MANAGER_AA_SHOW", "DSTR_MANAGER_AA_SHOW_TT", "DSTR_MANAGER_AA_POP_SHOW", true, false},
    {Id::ManualDownload, nullptr, nullptr, "DSTR_MANAGER_AA_POP_MANDL", false, false},
};

// The Packages tab's six actions all have a button, so its buttons and menu list the same actions.
// EditPackage and ShowFiles are greyed in the menu while several rows are selected. ShowFiles is
// the only one not marked as a long job.
constexpr ManagerAction kPackageActions[] = {
    {Id::ActivatePackages, "DSTR_MANAGER_PK_ACTIVATE", "DSTR_MANAGER_PK_ACTIVATE_TT", "DSTR_MANAGER_PK_POP_ACTIVATE",
     false, true},
    {Id::DeactivatePackages, "DSTR_MANAGER_PK_DEACTIVATE", "DSTR_MANAGER_PK_DEACTIVATE_TT",
     "DSTR_MANAGER_PK_POP_DEACTIVATE", false, true},
    {Id::EditPackage, "DSTR_MANAGER_PK_EDIT", "DSTR_MANAGER_PK_EDIT_TT", "DSTR_MANAGER_PK_POP_EDIT", true, true},
    {Id::ShowFiles, "DSTR_MANAGER_PK_SHOW", "DSTR_MANAGER_PK_SHOW_TT", "DSTR_MANAGER_PK_POP_SHOW", true, false},
    {Id::Dissolve, "DSTR_MANAGER_PK_DIS", "DSTR_MANAGER_PK_DIS_TT", "DSTR_MANAGER_PK_POP_DIS", false, true},
    {Id::Uninstall, "DSTR_MANAGER_PK_UNINSTALL", "DSTR_MANAGER_PK_UNINSTALL_TT", "DSTR_MANAGER_PK_POP_UNINSTALL", false,
     true},
};

// The Advanced tab's actions. BindTo has no pop-up label, so by the struct's rule the menu shows
// it as a sub-menu of packages. SelectChildren and OpenFolder act on one row and are not long
// jobs.
constexpr ManagerAction kAdvancedActions[] = {
    {Id::ActivateFiles, "DSTR_MANAGER_ADV_ACTIVATE", "DSTR_MANAGER_ADV_ACTIVATE_TT", "DSTR_MANAGER_ADV_POP_ACTIVATE",
     false, true},
    {Id::DeactivateFiles, "DSTR_MANAGER_ADV_DEACTIVATE", "DSTR_MANAGER_ADV_DEACTIVATE_TT",
     "DSTR_MANAGER_ADV_POP_DEACTIVATE", false, true},
    {Id::SelectChildren, "DSTR_MANAGER_ADV_SELCHILD", "DSTR_MANAGER_ADV_SELCHILD_TT", "DSTR_MANAGER_ADV_POP_SELCHILD",
     true, false},
    {Id::OpenFolder, "DSTR_MANAGER_ADV_OPENFOLDER", "DSTR_MANAGER_ADV_OPENFOLDER_TT", "DSTR_MANAGER_ADV_POP_OPENFOLDER",
     true, false},
    {Id::BindTo, "DSTR_MANAGER_ADV_BINDTO", "DSTR_MANAGER_ADV_BINDTO_TT", nullptr, false, true},
    {Id::Unbind, "DSTR_MANAGER_ADV_UNBIND", "DSTR_MANAGER_ADV_UNBIND_TT", "DSTR_MANAGER_ADV_POP_UNBIND", false, true},
};

} // namespace

// Returns a span over a static table, so the caller may keep it. The Advanced case breaks to the
// final return, which also catches any value outside the three enumerators; every path therefore
// returns a table.
std::span<const ManagerAction> managerActions(ManagerTab view)
{
    switch (view) {
    case ManagerTab::Server:
        return kServerActions;
    case ManagerTab::Packages:
        return kPackageActions;
    case ManagerTab::Advanced:
        break;
    }
    return kAdvancedActions;
}

} // namespace garrison
