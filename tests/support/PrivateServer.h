#pragma once
// A private Firebird server on loopback (scripts/fb-test-server): its address and password as the
// script wrote them into DIR/server.env, and a server of one's own that goes with its owner.

#include <QString>

struct TestServer {
    QString host, port, password, dir;

    // The server whose folder FB_TEST_SERVER_DIR names (the one CTest starts for the tests).
    static TestServer FromEnvironment();
    static TestServer FromFolder(const QString& dir);
    bool running() const { return !port.isEmpty(); }
    // A database name the server opens: host/port:path.
    QString name(const QString& path, const QString& viaPort = {}) const;
};

// Makes `folder` a desk of a database on a server, as a shop sets one up: its quendra.ini names the
// database (host/port:path) and the user SYSDBA, and ISC_PASSWORD holds the password.
void SetUpServerDesk(const QString& folder, const QString& databaseName, const QString& password);

// Starts a server in `folder` and stops it when it goes, so that nothing is left running.
class PrivateServer : public TestServer {
public:
    explicit PrivateServer(const QString& folder);
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Starts it again (stopping it first if it runs) on the same port with the same password;
    // false when it failed.
    bool restart();
    void stop();

private:
    bool run(const QString& command) const;
    bool stopped_ = false;
};
