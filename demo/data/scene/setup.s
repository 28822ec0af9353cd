// What every chapter of the demo shares, declared once per run of @@top.

@@setup
\ret
