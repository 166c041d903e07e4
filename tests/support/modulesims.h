#pragma once

#include "virtualmatrix.h"

#include <QHostAddress>
#include <QString>

// Two virtual matrices whose network modules answer at loopback addresses of
// their own: "Hall B" and "Hall A". Header only: a test that includes it links
// matrixsim_core itself.
struct ModuleSims {
    VirtualMatrix b;
    VirtualMatrix a;

    // Empty when both listen on TCP and UDP, else the reason.
    QString start(const QHostAddress &hallB, const QHostAddress &hallA)
    {
        b.module().tag = "Hall B";
        a.module().tag = "Hall A";
        for (auto [sim, address] : {std::pair{&b, hallB}, std::pair{&a, hallA}})
            if (!sim->listenTcp(address) || !sim->openModule(address))
                return sim->errorString();
        return {};
    }
};
