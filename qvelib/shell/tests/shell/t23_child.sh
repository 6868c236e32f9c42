job.sh 7 "two words"
echo status $status
job.sh 0
echo status $status
exec job.sh
echo status $status
readme.txt
setvar nocmd
sh -c "echo [$CMDLINE]"
unsetvar nocmd
sh -c "echo [$CMDLINE]"
exec sh -c "echo exec ran; exit 9"
echo never
