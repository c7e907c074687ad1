#!/usr/bin/python3
"""Starts Orca on a speech path of its own, with its debug log written line by line.

orca_launcher.py LOG [ORCA-ARG...]

HOME must be a private folder. There this writes everything Orca's speech goes through, so that
nothing on the machine matters (a sound server, a user's settings): ALSA's default device that
sends sound nowhere (~/.asoundrc), and speech-dispatcher's configuration (SPEECH_DIR/conf: the
ALSA output, which needs no sound server, and the espeak-ng module). It starts speech-dispatcher
itself on a socket in SPEECH_DIR, with its logs there too, sees it finish an utterance, and only
then runs Orca, which finds it through SPEECHD_ADDRESS and never starts another. Speech-dispatcher
with its default output, pulse, and no sound server stops answering after an utterance or two,
and Orca's main thread then blocks on it for good.

Orca opens the file of --debug-file with Python's default buffering, so what it says reaches the
file only in blocks of several kilobytes, and a test reading it would wait for text that Orca has
long spoken. This runs /usr/bin/orca in this same interpreter with that one file opened
line-buffered; every other file opens as Orca asks.

Run as the first process of a PID namespace, its end takes speech-dispatcher with it.
"""

import builtins
import os
import runpy
import subprocess
import sys
import time

SPEECH_CONF = """\
CommunicationMethod "unix_socket"
LogLevel 5
DefaultVolume 100
AudioOutputMethod "alsa"
AudioALSADevice "default"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "en"
DisableAutoSpawn
"""

ESPEAK_CONF = """\
EspeakPunctuationList "@+_"
EspeakMinRate 80
EspeakNormalRate 170
EspeakMaxRate 449
EspeakAudioChunkSize 300
EspeakAudioQueueMaxSize 441000
EspeakIndexing 1
EspeakMbrola 0
"""


def speech_dir(home):
    """Where speech-dispatcher's configuration, logs and socket are under the private HOME."""
    return os.path.join(home, "speech")


def speech_address(home):
    return "unix_socket:" + os.path.join(speech_dir(home), "speechd.sock")


def speech_log(home):
    """The tail of speech-dispatcher's own log, for a failure's message."""
    try:
        with open(os.path.join(speech_dir(home), "speech-dispatcher.log"), errors="replace") as f:
            return f.read()[-2000:]
    except OSError as error:
        return "(no speech-dispatcher log: %s)" % error


def speech_answers(home, timeout=5):
    """Whether speech-dispatcher speaks a short text through to its end within `timeout` s."""
    env = dict(os.environ, SPEECHD_ADDRESS=speech_address(home))
    try:
        return subprocess.run(["spd-say", "-w", "-r", "100", "."], env=env, timeout=timeout,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    except subprocess.TimeoutExpired:
        return False


def start_speech(home):
    """Writes the speech path's configuration and starts speech-dispatcher on it."""
    speech = speech_dir(home)
    os.makedirs(os.path.join(speech, "conf", "modules"), exist_ok=True)
    with open(os.path.join(home, ".asoundrc"), "w") as asoundrc:
        asoundrc.write("pcm.!default { type null }\n")
    with open(os.path.join(speech, "conf", "speechd.conf"), "w") as conf:
        conf.write(SPEECH_CONF)
    with open(os.path.join(speech, "conf", "modules", "espeak-ng.conf"), "w") as conf:
        conf.write(ESPEAK_CONF)
    socket = os.path.join(speech, "speechd.sock")
    output = open(os.path.join(speech, "speech-dispatcher.out"), "w")
    server = subprocess.Popen(
        ["speech-dispatcher", "--run-single", "--timeout", "0",
         "--config-dir", os.path.join(speech, "conf"), "--log-dir", speech,
         "--communication-method", "unix_socket", "--socket-path", socket],
        stdout=output, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while not os.path.exists(socket):
        if server.poll() is not None or time.monotonic() > deadline:
            sys.exit("speech-dispatcher did not open its socket:\n" + speech_log(home))
        time.sleep(0.05)
    if not speech_answers(home):
        sys.exit("speech-dispatcher did not finish an utterance within 5 s:\n" + speech_log(home))
    os.environ["SPEECHD_ADDRESS"] = speech_address(home)
    return server


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    log = os.path.abspath(sys.argv[1])
    home = os.environ["HOME"]
    for name, folder in (("XDG_CONFIG_HOME", ".config"), ("XDG_DATA_HOME", ".local/share"),
                         ("XDG_CACHE_HOME", ".cache")):
        os.environ[name] = os.path.join(home, folder)
    start_speech(home)

    system_open = builtins.open

    def open_line_buffered(file, mode="r", *args, **kwargs):
        if isinstance(file, str) and os.path.abspath(file) == log and "w" in mode:
            kwargs["buffering"] = 1
            return system_open(file, mode, **kwargs)
        return system_open(file, mode, *args, **kwargs)

    builtins.open = open_line_buffered
    sys.argv = ["/usr/bin/orca", "--debug-file", log, *sys.argv[2:]]
    runpy.run_path("/usr/bin/orca", run_name="__main__")


if __name__ == "__main__":
    main()
