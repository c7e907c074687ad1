"""A program that a test starts, its standard output and error kept in one file, stopped by its
PID however the test ends."""

import subprocess
import tempfile


class LoggedProcess:
    def __init__(self, command, env, **popen):
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(command, env=env, stdout=self.log, stderr=self.log,
                                        **popen)

    def output(self):
        """Everything the program has written so far."""
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def stop(self, seconds=5):
        """Asks the program to end, gives it `seconds`, then kills it."""
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(seconds)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
