# Sourced by scripts/test. Placeholder until the print tests need a daemon.
cups_session_start() { :; }
cups_session_stop() { :; }
