#pragma once

#include <QStringList>
#include <array>

// The matrix's switches and per-port settings as the device holds them. The
// values are the wire codes; a fresh device starts in its factory state.
struct SimSettings {
    static constexpr int Ports = 8;
    static constexpr int Rs232Ports = 9; // 1..8 local, 9 the global route
    static constexpr int BorderOutputs = 8;

    // Front-panel and remote switches.
    bool ir = true;
    bool keysUnlocked = true;
    bool beeper = true;
    bool apm = false;
    quint8 pohTx = 0; // bit n-1: remote transmitter n powered
    quint8 pohRx = 0;

    // Per input: automatic switching (2 on, 1 off), the priority source or
    // input type code (1 HDMI, 2 HDBT; 1..64 HDMI, 65..80 VGA), the audio
    // that goes with the input (1..3).
    std::array<quint16, Ports> videoAuto{};
    std::array<quint16, Ports> videoCode{};
    std::array<quint16, Ports> inputAudio{};
    // Per output: audio source code (1..26) and delay index (0..10).
    std::array<quint16, Ports> outputAudio{};
    std::array<quint16, Ports> audioDelay{};

    // Per remote receiver: the local IR input (1..8) driving its IR output.
    std::array<quint16, Ports> rxIrSource{};
    struct GlobalIr {
        quint8 rx = 0xFF;
        quint8 local = 0xFF;
        quint8 tx = 0xFF;
    };
    GlobalIr irIn;
    GlobalIr irOut;
    bool irLoop = true;
    // RS-232 route per port: 0 none, 1..8 remote transmitter, 9..16 remote receiver.
    std::array<quint16, Rs232Ports> rs232{};

    // Multi-view and video-wall (the work mode itself is the model's).
    quint16 multiViewLayout = 0;
    quint16 multiViewMain = 4;
    quint16 multiViewAudio = 0; // 0 "A"
    quint16 videoWallLayout = 0;
    quint16 videoWallSource = 4;
    // left, right, top, bottom per output
    std::array<std::array<quint8, 4>, BorderOutputs> borders{};

    SimSettings();

    // Lines for the console's status.
    QStringList statusLines() const;
};
