// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace garrison::gui {

namespace {

// How long, in milliseconds, a starting copy waits first for the connection and then for its
// message to be written.
constexpr int kAnswerWithinMs = 1000;

} // namespace

SingleInstance::SingleInstance(QString name, QObject *parent) : QObject(parent), m_name(std::move(name))
{
}

bool SingleInstance::askRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    // No listener answering within that time means no copy runs, so the caller goes on to listen
    // in its place.
    if (!socket.waitForConnected(kAnswerWithinMs))
        return false;
    socket.write("show\n");
    socket.waitForBytesWritten(kAnswerWithinMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // UserAccessOption keeps other users off the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A copy that crashed leaves its socket behind; nobody answered on it.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One newConnection signal can stand for several connections, so all pending ones are
        // taken, and each emits secondCopyStarted once.
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            emit secondCopyStarted();
        }
    });
    return true;
}

void SingleInstance::release()
{
    // m_server is null when listen was never called.
    if (m_server)
        m_server->close();
}

} // namespace garrison::gui
