/*
 * Fills an emulated server with a fixed set of devices and processes. Devices are added first
 * because addDevice() returns the IDs that the default roles need; the processes are spawned last,
 * when those defaults exist. Fields a description leaves unset keep the defaults of its type.
 */
#include "platform/hal/DefaultWorld.h"

#include "platform/hal/FakePids.h"

namespace hal {

void buildDefaultWorld(EmulatedServer& server, std::int32_t firstPid)
{
    DeviceDescription speakers;
    speakers.uid = "BuiltInSpeakerDevice";
    speakers.name = "Built-in Speakers";
    speakers.transport = kTransportBuiltIn;
    // One entry per stream, its value the channel count: a single stereo stream.
    speakers.outputStreams = { 2 };
    speakers.latencyFrames = 120;
    // An output's monitor is delayed by latency plus safety offset: 120 + 16 = 136 frames here,
    // 7200 + 64 = 7264 for the Bluetooth headphones.
    speakers.safetyOffsetFrames = 16;
    const ObjectID speakersID = server.addDevice(speakers);

    DeviceDescription usb;
    usb.uid = "USBAudioInterface:2i2";
    usb.name = "USB Audio Interface";
    usb.transport = kTransportUSB;
    usb.driftPPM = 35;
    usb.bufferFrames = 256;
    // Streams in both directions make this one device usable for capture and playback alike.
    usb.inputStreams = { 2 };
    usb.outputStreams = { 2 };
    usb.latencyFrames = 40;
    usb.safetyOffsetFrames = 24;
    usb.inputSignal = SineSignal { 1000.0, 0.25 };
    server.addDevice(usb);

    DeviceDescription hdmi;
    hdmi.uid = "HDMIDisplayAudio";
    hdmi.name = "HDMI Display";
    hdmi.transport = kTransportHDMI;
    hdmi.driftPPM = -20;
    hdmi.bufferFrames = 1024;
    hdmi.outputStreams = { 2 };
    hdmi.latencyFrames = 1600;
    hdmi.safetyOffsetFrames = 32;
    server.addDevice(hdmi);

    DeviceDescription headphones;
    headphones.uid = "BluetoothHeadphones";
    headphones.name = "Bluetooth Headphones";
    headphones.transport = kTransportBluetooth;
    headphones.driftPPM = 60;
    headphones.outputStreams = { 2 };
    headphones.latencyFrames = 7200;
    headphones.safetyOffsetFrames = 64;
    server.addDevice(headphones);

    DeviceDescription microphone;
    microphone.uid = "BuiltInMicrophoneDevice";
    microphone.name = "Built-in Microphone";
    microphone.transport = kTransportBuiltIn;
    microphone.inputStreams = { 1 };
    microphone.latencyFrames = 90;
    microphone.inputSignal = NoiseSignal { 0.02, 7 };
    const ObjectID microphoneID = server.addDevice(microphone);

    DeviceDescription usbMicrophone;
    usbMicrophone.uid = "USBMicrophone";
    usbMicrophone.name = "USB Microphone";
    usbMicrophone.transport = kTransportUSB;
    // The one device here that sets its own nominal rate; the others take the description's
    // default.
    usbMicrophone.nominalSampleRate = 44100;
    usbMicrophone.driftPPM = -45;
    usbMicrophone.inputStreams = { 1 };
    usbMicrophone.inputSignal = SineSignal { 660.0, 0.2 };
    server.addDevice(usbMicrophone);

    // The speakers take both output roles. A process whose output device is 0 is resolved to the
    // default output, so this choice decides where the applications below are heard.
    server.setDefaultOutputDevice(speakersID);
    server.setDefaultSystemOutputDevice(speakersID);
    server.setDefaultInputDevice(microphoneID);

    // Each next() call yields another pid, so the order of the statements below fixes which
    // application gets which.
    FakePids pids(firstPid);
    server.spawnProcess(
        { pids.next(), "org.example.tunes", "Tunes", SineSignal { 440.0, 0.25 }, 0, true, false });
    server.spawnProcess(
        { pids.next(), "org.example.browser", "Browser", SineSignal { 880.0, 0.15 }, 0, true, false });
    // The two trailing flags are output and input activity: this application only records, the two
    // above only play, and the last does neither.
    server.spawnProcess({ pids.next(), "org.example.chat", "Chat", NoiseSignal { 0.05, 3 }, 0, false, true });
    server.spawnProcess({ pids.next(), "org.example.notes", "Notes", SilenceSignal {}, 0, false, false });
}

} // namespace hal
