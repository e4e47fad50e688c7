#!/usr/bin/env python3
"""A bare X session manager (XSMP through libSM and libICE) for the end-to-end
tests: it accepts clients, registers them, and on commands from stdin asks
them what a desktop session manager asks.

  first line on stdout:  SESSION_MANAGER=<network ids>   (give it to the client)
  "registered"            a client has registered
  stdin "save"            SaveYourself(Both, no shutdown) -> "saved" when the client is done
  stdin "end"             SaveYourself(Both, shutdown), then Die -> "died"
Clients are accepted by host (no ICE authority entries are needed).
"""
import ctypes
import os
import select
import sys

ice = ctypes.CDLL("libICE.so.6")
sm = ctypes.CDLL("libSM.so.6")

P = ctypes.c_void_p
SmSaveBoth, SmInteractStyleNone = 2, 0

HostAuth = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p)
NewClient = ctypes.CFUNCTYPE(ctypes.c_int, P, P, ctypes.POINTER(ctypes.c_ulong), P,
                             ctypes.POINTER(ctypes.c_char_p))
# Every callback takes (SmsConn, manager data, ...); extra arguments are ignored.
Generic = ctypes.CFUNCTYPE(ctypes.c_int, P, P, P)
SaveDone = ctypes.CFUNCTYPE(None, P, P, ctypes.c_int)

ice.IceComposeNetworkIdList.restype = ctypes.c_char_p
ice.IceAcceptConnection.restype = P
ice.IceAcceptConnection.argtypes = [P, ctypes.POINTER(ctypes.c_int)]
ice.IceConnectionStatus.argtypes = [P]
ice.IceConnectionNumber.argtypes = [P]
ice.IceProcessMessages.argtypes = [P, P, P]
ice.IceGetListenConnectionNumber.argtypes = [P]
ice.IceSetHostBasedAuthProc.argtypes = [P, HostAuth]
sm.SmsGenerateClientID.restype = P
sm.SmsGenerateClientID.argtypes = [P]
sm.SmsRegisterClientReply.argtypes = [P, P]
sm.SmsSaveYourself.argtypes = [P, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_int]
sm.SmsDie.argtypes = [P]
sm.SmsReturnProperties.argtypes = [P, ctypes.c_int, P]

clients = []
waiting_for_save = []


def say(line):
    print(line, flush=True)


@HostAuth
def accept_host(_host):
    return 1


@Generic
def register_client(conn, _data, _previous):
    sm.SmsRegisterClientReply(conn, sm.SmsGenerateClientID(conn))
    clients.append(conn)
    # As session managers do: a first local save right after the registration.
    waiting_for_save.append("first")
    sm.SmsSaveYourself(conn, 1, 0, SmInteractStyleNone, 0)
    say("registered")
    return 1


@SaveDone
def save_done(conn, _data, success):
    if waiting_for_save:
        kind = waiting_for_save.pop(0)
        if kind == "first":
            say("first-save-done")
        elif kind == "end":
            sm.SmsDie(conn)
            say("died")
        else:
            say("saved" if success else "save-failed")


@Generic
def get_properties(conn, _data, _unused):
    sm.SmsReturnProperties(conn, 0, None)
    return 1


@Generic
def ignore(_conn, _data, _unused):
    return 1


class Callbacks(ctypes.Structure):
    _fields_ = [(f"f{i}", P) for i in range(20)]


def cast(fn):
    return ctypes.cast(fn, P)


@NewClient
def new_client(_conn, _data, mask, callbacks, _failure):
    table = ctypes.cast(callbacks, ctypes.POINTER(Callbacks)).contents
    order = [register_client, ignore, ignore, ignore, ignore, save_done, ignore, ignore, ignore,
             get_properties]
    for i, fn in enumerate(order):
        setattr(table, f"f{2 * i}", cast(fn))
        setattr(table, f"f{2 * i + 1}", None)
    mask[0] = (1 << 10) - 1
    return 1


def main():
    error = ctypes.create_string_buffer(256)
    if not sm.SmsInitialize(b"kippwerk-tests", b"1.0", new_client, None, accept_host, 256, error):
        sys.exit("SmsInitialize: " + error.value.decode())
    count = ctypes.c_int()
    listeners = ctypes.POINTER(P)()
    if not ice.IceListenForConnections(ctypes.byref(count), ctypes.byref(listeners), 256, error):
        sys.exit("IceListenForConnections: " + error.value.decode())
    fds = {}
    for i in range(count.value):
        ice.IceSetHostBasedAuthProc(listeners[i], accept_host)
        fds[ice.IceGetListenConnectionNumber(listeners[i])] = listeners[i]
    ids = ice.IceComposeNetworkIdList(count, listeners).decode()
    # The local transport only: the tests run on one machine.
    local = ",".join(i for i in ids.split(",") if i.startswith("local/")) or ids
    say("SESSION_MANAGER=" + local)
    connections = {}
    while True:
        readable, _, _ = select.select([sys.stdin, *fds, *connections], [], [])
        for fd in readable:
            if fd is sys.stdin:
                command = sys.stdin.readline().strip()
                if not command:
                    return
                for conn in clients:
                    waiting_for_save.append(command)
                    sm.SmsSaveYourself(conn, SmSaveBoth, int(command == "end"),
                                       SmInteractStyleNone, 0)
            elif fd in fds:
                status = ctypes.c_int()
                conn = ice.IceAcceptConnection(fds[fd], ctypes.byref(status))
                if conn:
                    connections[ice.IceConnectionNumber(conn)] = conn
            else:
                conn = connections[fd]
                # Accepted connections finish their set-up through the same calls.
                if ice.IceProcessMessages(conn, None, None) != 0:
                    del connections[fd]
                    say("closed")


if __name__ == "__main__":
    os.environ.pop("SESSION_MANAGER", None)
    main()
