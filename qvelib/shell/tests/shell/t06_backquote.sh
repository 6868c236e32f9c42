echo [$`words.txt`]
echo [$`missing.txt`]
setvar fn=words
echo [$`$fn.txt`] [$`$n`]
echo [$`/words.txt`]
