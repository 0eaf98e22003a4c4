"""Programs that a test starts, each leading a process group of its own, so that stopping one
ends everything it started (nginx's workers, gpsfake's gpsd, a server's children) whatever
state it is in, and a test that dies leaves no server behind it."""
import ctypes
import os
import signal
import subprocess

_PR_SET_PDEATHSIG = 1


def _leave_with_the_test():
    # The leader is told to stop when the test process goes, however it goes (a ctest time-out).
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def start(args, **kwargs):
    """subprocess.Popen(args, **kwargs), as the leader of a new process group."""
    return subprocess.Popen(args, start_new_session=True, preexec_fn=_leave_with_the_test, **kwargs)


def _signal_group(proc, sig):
    try:
        os.killpg(proc.pid, sig)
    except (ProcessLookupError, PermissionError):
        pass


def stop(proc, grace=5):
    """Asks the whole group to end, waits up to grace seconds, then kills what is left of it."""
    if proc is None:
        return
    if proc.poll() is None:
        _signal_group(proc, signal.SIGTERM)
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            pass
    # The leader may be gone with its children still running: they go too.
    _signal_group(proc, signal.SIGKILL)
    proc.wait()


def kill(proc):
    """Ends the whole group at once, as a crash or a pulled plug would."""
    if proc is None:
        return
    _signal_group(proc, signal.SIGKILL)
    proc.wait()


def mount_namespace_holder(folder, mount):
    """(holder, why): a process that holds a private mount namespace in which `mount` (a shell
    command, "$0" standing for `folder`) has been run, and sleeps until stopped; or None and
    what the machine said when it does not allow that (it needs root)."""
    holder = start(["unshare", "-m", "--propagation", "private", "sh", "-c",
                    mount + ' && echo mounted && exec sleep 3600', folder],
                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if holder.stdout.readline().strip() != "mounted":
        why = holder.stderr.read()[-300:]
        stop(holder)
        return None, why
    return holder, ""
