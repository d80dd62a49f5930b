# fish completion for nocarrier
complete -c nocarrier -f
complete -c nocarrier -l window -d 'Play in a pixel-exact window'
complete -c nocarrier -l headless -d 'No display; the machine runs as fast as it can'
complete -c nocarrier -l speed -x -d 'Run the virtual clock N times real time'
complete -c nocarrier -l key -x -d 'Press KEY at virtual TIME: TIME=KEY'
complete -c nocarrier -l screenshot-at -x -d 'Write the frame at virtual TIME as a PNG: TIME FILE'
complete -c nocarrier -l stop-at -x -d 'End the run at virtual TIME'
complete -c nocarrier -s h -l help -d 'Show the help'
complete -c nocarrier -l version -d 'Show the version'
# The FILE of --screenshot-at TIME FILE.
complete -c nocarrier -n 'set -l words (commandline -opc); test (count $words) -ge 2; and test "$words[-2]" = --screenshot-at' -F
