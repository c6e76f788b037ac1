// The backend client made at start goes while the application object still exists. Closing its
// connections ends Qt Network's thread, whose last events must find an application: after it, they
// crash the process as it exits. A program of its own, since only its main sees the application go.
#include "config/deployment.h"
#include "services/backend/supabase_setup.h"
#include "supabase/supabase_client.h"
#include "test_env.h"

#include <QCoreApplication>

#include <QCoro/QCoroTask>

#include <cstdio>

int main(int argc, char **argv)
{
    using namespace kv;
    bool destroyed = false;
    bool applicationAlive = false;
    {
        QCoreApplication app(argc, argv);
        test::initTestEnvironment();
        // Nobody listens there: the request is refused at once, and never reaches another test's backend.
        Deployment d = builtInDeployment();
        d.backendUrl = QStringLiteral("http://127.0.0.1:9");
        setDeploymentForTesting(d);
        QCoro::waitFor(initSupabase());
        supabase::SupabaseClient *client = supabase::supabaseClient();
        if (!client) {
            std::fputs("FAIL: start-up made no backend client\n", stderr);
            return 1;
        }
        QObject::connect(client, &QObject::destroyed, [&] {
            destroyed = true;
            applicationAlive = QCoreApplication::instance() != nullptr;
        });
        // A request, so that the network thread runs when the client goes.
        supabase::HttpRequest request;
        request.url = client->url();
        request.method = "GET";
        QCoro::waitFor([](std::shared_ptr<supabase::HttpClient> http, supabase::HttpRequest r) -> QCoro::Task<> {
            const Result<supabase::HttpResponse> answer = co_await http->send(std::move(r));
            Q_UNUSED(answer);
        }(client->httpClient(), request));
    }
    if (!destroyed || !applicationAlive) {
        std::fputs(destroyed ? "FAIL: the backend client went after the application\n"
                             : "FAIL: the backend client was never deleted\n",
                   stderr);
        return 1;
    }
    std::puts("PASS: the backend client went while the application existed");
    return 0;
}
