"""A WebDriver BiDi client: one WebSocket to a browser's BiDi server, its
commands answered in order of their ids by a reader thread, its events
kept until asked for. Firefox's own automation speaks it (engines.Firefox);
nothing here is Firefox's.
"""

import itertools
import json
import queue
import threading

from harness import limit

# Seconds a command may take on a quiet machine (scaled by the harness's
# limit): a page's script may run the core's longest batch.
ANSWER_SECONDS = 180


class BiDiError(RuntimeError):
    pass


def local_value(value):
    """A Python value as a BiDi LocalValue."""
    if value is None:
        return {"type": "null"}
    if isinstance(value, bool):
        return {"type": "boolean", "value": value}
    if isinstance(value, (int, float)):
        return {"type": "number", "value": value}
    if isinstance(value, str):
        return {"type": "string", "value": value}
    if isinstance(value, (list, tuple)):
        return {"type": "array", "value": [local_value(v) for v in value]}
    if isinstance(value, dict):
        return {"type": "object", "value": [[k, local_value(v)] for k, v in value.items()]}
    raise TypeError(f"no BiDi value for {value!r}")


def python_value(remote):
    """A BiDi RemoteValue as a Python value."""
    kind = remote["type"]
    if kind in ("undefined", "null"):
        return None
    if kind in ("string", "boolean"):
        return remote["value"]
    if kind == "number":
        value = remote["value"]
        if isinstance(value, str):  # NaN, -0, Infinity
            return float(value.replace("Infinity", "inf"))
        return value
    if kind in ("array", "set"):
        return [python_value(v) for v in remote.get("value", [])]
    if kind == "object":
        return {(k if isinstance(k, str) else python_value(k)): python_value(v)
                for k, v in remote.get("value", [])}
    return {"type": kind}


class Client:
    """A BiDi session on ws://127.0.0.1:PORT/session, subscribed to `events`."""

    def __init__(self, port, events):
        import websocket

        self._ws = websocket.create_connection(f"ws://127.0.0.1:{port}/session",
                                               suppress_origin=True,
                                               timeout=limit(ANSWER_SECONDS))
        self._ids = itertools.count(1)
        self._replies = {}
        self._events = queue.Queue()
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read_messages, daemon=True)
        self._reader.start()
        self.command("session.new", {"capabilities": {}})
        self.command("session.subscribe", {"events": list(events)})

    def _read_messages(self):
        import websocket
        while True:
            try:
                message = json.loads(self._ws.recv())
            except (websocket.WebSocketException, OSError, ValueError):
                return
            if "id" in message:
                with self._lock:
                    waiting = self._replies.get(message["id"])
                if waiting is not None:
                    waiting.put(message)
            else:
                self._events.put(message)

    def command(self, method, params):
        number = next(self._ids)
        reply = queue.Queue()
        with self._lock:
            self._replies[number] = reply
        self._ws.send(json.dumps({"id": number, "method": method, "params": params}))
        try:
            message = reply.get(timeout=limit(ANSWER_SECONDS))
        except queue.Empty:
            raise BiDiError(f"{method}: no answer") from None
        finally:
            with self._lock:
                self._replies.pop(number, None)
        if message.get("type") == "error":
            raise BiDiError(f"{method}: {message.get('error')}: {message.get('message')}")
        return message["result"]

    def events(self):
        """(method, params) of every event since the last call."""
        while True:
            try:
                event = self._events.get_nowait()
            except queue.Empty:
                return
            yield event["method"], event["params"]

    def call(self, context, declaration, args):
        """A function's declaration called in a browsing context with `args`,
        a promise it returns awaited; its result as a Python value."""
        result = self.command("script.callFunction", {
            "functionDeclaration": declaration, "arguments": [local_value(a) for a in args],
            "target": {"context": context}, "awaitPromise": True, "resultOwnership": "none"})
        if result["type"] == "exception":
            raise BiDiError(f"script failed: {result['exceptionDetails'].get('text')}")
        return python_value(result["result"])

    def perform(self, context, source):
        """One input source's actions, as WebDriver's Perform Actions takes them."""
        self.command("input.performActions", {"context": context, "actions": [source]})

    def top_contexts(self):
        return [c["context"] for c in
                self.command("browsingContext.getTree", {"maxDepth": 0})["contexts"]]

    def close(self):
        try:
            self.command("session.end", {})
        except (BiDiError, OSError):
            pass
        try:
            self._ws.close()
        except OSError:
            pass
