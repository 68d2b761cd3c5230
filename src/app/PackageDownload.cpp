// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PackageDownload.h"

#include "app/AfterInstall.h"
#include "app/LinuxDownloadSettings.h"
#include "autoaddon/OfferedModel.h"

namespace garrison {

PackageDownload::PackageDownload(AddonDatabase &database, const LanguageTable &language, DownloadPlace place)
    : m_database(database), m_language(language), m_place(std::move(place))
{
}

bool PackageDownload::chooseInstallFolder(const std::string &folder)
{
    // An unrecognised folder returns false and leaves the offered packages' redirect as it was.
    const auto redirect = installRedirectFor(folder, m_language);
    if (!redirect)
        return false;
    m_database.offered().installRedirect = *redirect;
    return true;
}

DownloadEngine &PackageDownload::start(bool installExisting)
{
    // The settings are read again from the work folder on every start, and installExisting
    // overrides whatever the file says.
    DownloadSettings settings =
        downloadSettingsFrom(LinuxSettings::load(m_place.workFolder + LinuxSettings::kFileName));
    settings.installExistingFiles = installExisting;
    // Each start replaces any earlier engine.
    m_engine = std::make_unique<DownloadEngine>(m_database, m_language, m_place.workFolder, std::move(settings));
    m_engine->allowFileUrls(m_place.allowFileUrls);
    m_engine->saveEachInstallTo(m_place.databaseFile);
    m_engine->start();
    return *m_engine;
}

Failure PackageDownload::finish()
{
    // Without a started engine there is nothing to wait for, but the database is still settled and
    // saved.
    if (m_engine)
        m_engine->wait();
    return settleAfterInstall(m_database, m_place.databaseFile);
}

} // namespace garrison
