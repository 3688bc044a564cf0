#!/usr/bin/env python3
"""A local FTP server for the publication tests.

Usage: ftp_server.py ROOT USER:PASSWORD:FOLDER [USER:PASSWORD:FOLDER ...]
Each user's home is ROOT/FOLDER. Listens on 127.0.0.1 on a free port, prints the port on
its first line of output, then serves until killed. Active data connections only.
"""
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    logging.basicConfig(level=logging.ERROR)
    root = sys.argv[1]
    authorizer = DummyAuthorizer()
    for spec in sys.argv[2:]:
        user, password, folder = spec.split(":", 2)
        home = os.path.join(root, folder)
        os.makedirs(home, exist_ok=True)
        authorizer.add_user(user, password, home, perm="elradfmwMT")

    class Handler(FTPHandler):
        def ftp_PASV(self, line):
            self.respond("502 Passive mode is off on this server.")

        def ftp_EPSV(self, line):
            self.respond("502 Passive mode is off on this server.")

    Handler.authorizer = authorizer
    Handler.auth_failed_timeout = 0.1  # a refused log-in answers at once
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
