@echo off
rem Starts the local Kestrove service of the developer kit on http://127.0.0.1:8080 with
rem the demo's game and players, keeps its store in kestrove-devserver.sqlite beside this
rem file, and opens the dashboard in the browser. Ctrl+C stops the service; the store stays.
rem Options given to this file go on to the service, for example --reseed to start the
rem store again from the seed.
setlocal
cd /d "%~dp0"
rem The dashboard opens a moment later, once the service listens.
start "" /b cmd /c "ping -n 3 127.0.0.1 >nul & start "" http://127.0.0.1:8080/_dev/"
kestrove-devserver.exe --port 8080 --db kestrove-devserver.sqlite --seed seed-demo.json %*
if errorlevel 1 pause
